// The engine's own windows of the start in a real X session (a private
// Xvfb): the Advanced Options window of `tarn options`, photographed and
// closed with its close box, and the machine's facts asked of a real OpenGL
// driver under the please-wait window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../gl/xvfb_server.h"
#include "graphics/image/png_file.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string g_displayError;
tarn::gfx::gltest::XvfbServer g_server;

class DisplayEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (g_server.Start(g_displayError)) setenv("DISPLAY", g_server.DisplayName().c_str(), 1);
  }
  void TearDown() override { g_server.Stop(); }
};
[[maybe_unused]] testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new DisplayEnvironment);

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A small game in a fresh folder, with a home folder of its own.
struct TestGame {
  fs::path root = fs::temp_directory_path() / ("tarn-windows-" + std::to_string(getpid()));
  fs::path game = root / "game";
  fs::path home = root / "home";
  fs::path writeFolder = home / "Saved Games" / "Veskor Games" / "Windows";
  explicit TestGame(const std::string& config) {
    fs::remove_all(root);
    WriteAll(game / "config.txt", "(app_name \"Windows\") (create_log 1) " + config + "\n");
    WriteAll(game / "data" / "init.lua",
             "function boot() gfx_resolution(64, 48) end\nfunction init() end\n"
             "function update() sys_exit() end\nfunction render() end\n");
    fs::create_directories(home);
  }
  ~TestGame() { fs::remove_all(root); }

  pid_t Start(const char* argument) const {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(game.c_str()) != 0) _exit(127);
      setenv("HOME", home.c_str(), 1);
      execl(TARN_BINARY, TARN_BINARY, argument, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
};

// The exit status, or -1 when the program had not ended in time (it is then killed).
int WaitFor(pid_t pid, std::chrono::seconds limit) {
  auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// A top-level window with this title, or 0.
Window FindWindow(Display* display, const char* title) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    // SDL names its windows in UTF-8, which XFetchName does not read.
    XTextProperty name{};
    XWindowAttributes attributes;
    if (XGetWMName(display, children[i], &name) && name.value &&
        std::string(reinterpret_cast<char*>(name.value), name.nitems) == title &&
        XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
    if (name.value) XFree(name.value);
  }
  if (children) XFree(children);
  return found;
}

// The window's picture, saved where the test log names it; how many
// different colours it holds.
size_t Photograph(Display* display, Window window, const std::string& path) {
  // The part of the window on the screen, read from the root window (a
  // window wider than the screen cannot be read by itself).
  XWindowAttributes attributes, screen;
  XGetWindowAttributes(display, window, &attributes);
  Window root = DefaultRootWindow(display), child = 0;
  XGetWindowAttributes(display, root, &screen);
  int left = 0, top = 0;
  XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
  int right = std::min(left + attributes.width, screen.width), bottom = std::min(top + attributes.height, screen.height);
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (right <= left || bottom <= top) return 0;
  XImage* image = XGetImage(display, root, left, top, right - left, bottom - top, AllPlanes, ZPixmap);
  if (!image) return 0;
  tarn::gfx::PixelImage picture;
  picture.width = right - left;
  picture.height = bottom - top;
  std::vector<unsigned long> colours;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      picture.bgra.insert(picture.bgra.end(), {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                                               static_cast<uint8_t>(pixel >> 16), 255});
      if (colours.size() < 16 && std::find(colours.begin(), colours.end(), pixel) == colours.end())
        colours.push_back(pixel);
    }
  XDestroyImage(image);
  tarn::gfx::WritePngFile(path, picture);
  return colours.size();
}

void CloseWithCloseBox(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

TEST(StartWindows, AdvancedOptionsWindowShowsAndClosesWithTheLogKept) {
  ASSERT_TRUE(g_displayError.empty()) << g_displayError;
  TestGame game("");
  WriteAll(game.writeFolder / "log.txt", "old run\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  pid_t pid = game.Start("options");
  Window window = 0;
  for (auto end = Clock::now() + std::chrono::seconds(20); !window && Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window = FindWindow(display, "Advanced Options");
  }
  ASSERT_NE(window, 0u) << "no Advanced Options window";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // painted
  std::string shot = fs::absolute("troubleshooter_window.png").string();
  EXPECT_GT(Photograph(display, window, shot), 2u) << "an empty window: " << shot;
  std::cout << "the window as shown: " << shot << "\n";
  CloseWithCloseBox(display, window);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(20)), 0);
  XCloseDisplay(display);
  EXPECT_EQ(ReadAll(game.writeFolder / "log.txt"), "old run\n");
}

TEST(StartWindows, MachineFactsComeFromTheRealDriver) {
  ASSERT_TRUE(g_displayError.empty()) << g_displayError;
  TestGame game("(dxdiag 1) (opengl 1) (requirement_warning video_memory 1)");
  ASSERT_EQ(WaitFor(game.Start("play"), std::chrono::seconds(60)), 0);
  std::string log = ReadAll(game.writeFolder / "log.txt");
  EXPECT_NE(log.find("DXDiag - Begin ---------------------\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DxDiag_DisplayDevices.0.szDescription = llvmpipe"), std::string::npos) << log;
  EXPECT_NE(log.find("DxDiag_DisplayDevices.0.szD3DStatusEnglish = Enabled\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DxDiag_DisplayDevices.0.szDisplayMemoryEnglish = "), std::string::npos) << log;
  // One megabyte of video memory is met: the game went on to its window.
  EXPECT_NE(log.find("Application::Init done"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(game.writeFolder / "_dxdiag"));
}

}  // namespace
