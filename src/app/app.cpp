/*
 * Runs the engine's application from start to end. Run calls Init, then loops: queued platform
 * messages go first, and Tick runs only when the queue is empty. Tick handles focus changes and
 * display recreation, times the frame, then calls Update and DrawFrame, which calls Render.
 * Shutdown follows on every exit. Shared state lives in the Application singleton and the Settings
 * returned by Cfg. Config flags such as fullScreen, toggleFullScreen and recreateOnActivateApp
 * steer RecreateDisplay and CreateMainWindow.
 */
#include "app/app.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/config.h"
#include "app/console.h"
#include "app/frame_timer.h"
#include "app/log_sinks.h"
#include "app/graphics_setup.h"
#include "app/script_host.h"
#include "app/settings.h"
#include "app/window.h"
#include "audio/game_file.h"
#include "audio/sound_system.h"
#include "diag/crash.h"
#include "diag/error.h"
#include "diag/log.h"
#include "graphics/bitmap_handles.h"
#include "graphics/mask_handles.h"
#include "graphics/render.h"
#include "graphics/render_target.h"
#include "graphics/screenshot.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "net/requests.h"
#include "particles/effect_handles.h"
#include "script/input.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "resources/filesystem.h"
#include "script/lua.h"
#include "script/registry.h"
#include "text/text_renderer.h"

namespace tarn {

namespace {
constexpr const char* kHistoryFile = "console_history.txt";
constexpr double kMaxFrameTime = 0.1;
constexpr int kInactiveSleepMs = 50;
constexpr int kRecreateRetryMs = 200;

// The lock that keeps a second copy of the same game from starting.
std::string InstanceLockFile() {
  std::string name = FileSystem::Instance().AppName();
  // Path separators and control characters become '_', so an app name "a/b" gives the single file
  // ".a_b.lock".
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
  return FileSystem::Instance().Resolve("." + name + ".lock");
}
}  // namespace

Settings& Cfg() {
  static Settings settings;
  return settings;
}

Application& App() {
  static Application app;
  return app;
}

// Before a platform is installed, the crash dump path is the bare file name and no reporter is set
// up. LoadConfiguration sets the reporter up again later with the resolved log path.
Application::Application() {
  std::string here = Platform::Installed() ? Platform::Get().CurrentFolder() + "/" : "";
  SetCrashDumpPath(here + "crash.dmp");
  if (Platform::Installed()) ConfigureCrashReporter(here + "log.txt", projectCode);
}

void Application::Run() {
  Platform& platform = Platform::Get();
  bool failed = false;
  try {
    if (Init()) {
      while (!quit) {
        Message message;
        if (platform.PeekMessage(message)) {
          // A quit message leaves through the ExceptionQuit handler, which ends the run without
          // marking it failed.
          if (message.type == MsgType::Quit) throw ExceptionQuit();
          platform.TrackInput(message);
          WindowProc(message);
        } else {
          Tick();
        }
      }
    }
  } catch (const ExceptionQuit&) {
  } catch (...) {
    // Any other exception counts as a failure: the crash reporter starts and a Close message is
    // posted after Shutdown.
    failed = true;
  }
  // Shutdown runs on every way out, also when the script's destroy fails
  // after the quit message; such a failure ends the run like any other.
  if (!Shutdown()) failed = true;
  if (failed) {
    StartCrashReporter();
    platform.PostMessage({MsgType::Close, 0, 0, 0});
  }
}

bool Application::Init() {
  std::string configPath = Platform::Get().CurrentFolder() + "/config.txt";
  std::replace(configPath.begin(), configPath.end(), '\\', '/');
  // Configuration must load before the lock is taken, because an app_name entry in it changes the
  // name the lock file is built from.
  if (!LoadConfiguration(configPath, dataSources)) return false;
  if (!Platform::Get().AcquireInstanceLock(InstanceLockFile())) return false;
  LogInfo("Application::Init\n");
  FileSystem::Instance().MountStandardSources(dataSources);
  FrameTimer::Instance().Start(kMaxFrameTime);
  srand(static_cast<unsigned>(time(nullptr)));
  started_ = true;
  ConnectScriptHost();
  StartScriptHost();
  CreateMainWindow();
  StartSound();
  Console::Instance().LoadHistory(kHistoryFile, false);
  ScriptInit();
  gfx::TextureManager::Instance().CollectUnreferenced();
  FrameTimer::Instance().Reset();
  LogInfo("Application::Init done\n");
  return true;
}

void Application::StartSound() {
  audio::AudioSetup setup;
  setup.disableAudio = Cfg().disable_audio;
  setup.createEngine = &audio::CreateSoundEngine;
  setup.opener = &audio::OpenGameFile;
  audio::SoundSystem::Instance().StartAudio(setup);
}

void Application::CreateMainWindow() {
  Display& display = GetDisplay();
  gfx::RenderDevice& device = gfx::RenderDevice::Instance();
  gfx::TextureManager::Instance().SetOptions(ConfiguredTextureOptions());
  // There are at most two passes. If the main render target cannot be made, the device and window
  // are torn down, the render-target settings are cleared and the window is made again. If the
  // second pass also fails to make one, the loop simply ends and startup goes on.
  for (int pass = 0; pass < 2; ++pass) {
    LogInfo("CreateMainWindow");
    hasWindow = CreateAppWindow(display.requestedWidth, display.requestedHeight, fullScreen);
    if (!hasWindow) {
      FatalError("%s", fatal_text::kCannotCreateAppWindow);
      return;
    }
    // The software back end is started here only when OpenGL is off.
    if (!Cfg().opengl && !device.InitDevice(gfx::CreateSoftwareBackend(), MainDeviceSetup())) {
      FatalError("%s", fatal_text::kCannotInitDirectX);
      return;
    }
    if (!display.useMainRenderTarget || gfx::CreateMainRenderTarget(display.gameWidth, display.gameHeight)) break;
    // No main render target: start again without one.
    device.CloseDevice();
    Platform::Get().DestroyWindow();
    Cfg().renderTargetInFullScreen = false;
    Cfg().renderTargetInWindow = false;
  }
  if (Cfg().static_rendertarget) gfx::CreateStaticRenderTarget(display.gameWidth, display.gameHeight);
  device.SetCullMode(gfx::kCullNone);
  AttachMouse();
}

void Application::RecreateDisplay(bool& giveUp) {
  giveUp = false;
  LogInfo("Recreate D3D");
  if (toggleFullScreen) LogInfo("toggleFullScreen");
  if (recreateOnActivateApp) LogInfo("recreateOnActivateApp");
  // Under the default renderer a lost device is made again on the same
  // window; everything else rebuilds the window.
  bool rebuild = !(recreateOnActivateApp && !Cfg().opengl);
  // Text buffers and texture device objects are released before the device closes; they are
  // restored after it opens again.
  text::TextRenderer::Instance().ReleaseBuffers();
  gfx::TextureManager::Instance().ReleaseDeviceObjects();
  gfx::RenderDevice::Instance().CloseDevice();
  if (rebuild) Platform::Get().DestroyWindow();
  recreateOnActivateApp = false;
  if (toggleFullScreen) {
    fullScreen = !fullScreen;
    toggleFullScreen = false;
  }
  // No frame counts as drawn until the next Tick draws one, so the background redraw in Tick waits
  // for it.
  frameRan = false;
  if (rebuild) {
    CreateMainWindow();
  } else {
    if (!gfx::RenderDevice::Instance().InitDevice(gfx::CreateSoftwareBackend(), MainDeviceSetup())) {
      // The request stays pending, and Tick sleeps kRecreateRetryMs before trying again on a later
      // tick.
      recreateOnActivateApp = true;
      giveUp = true;
      return;
    }
  }
  gfx::TextureManager::Instance().RestoreDeviceObjects();
  ScriptRecreate();
  FrameTimer::Instance().Reset();
}

void Application::Tick() {
  FrameTimer& timer = FrameTimer::Instance();
  Platform& platform = Platform::Get();
  bool foreground = active && !minimized;
  // These steps run only on a change of focus. Sounds pause or resume, and input is reset so no
  // key or button carries over.
  if (foreground != wasActive) {
    wasActive = foreground;
    if (foreground) {
      timer.Reset();
      audio::SoundSystem::Instance().ResumeAllSounds();
    } else {
      audio::SoundSystem::Instance().PauseAllSounds();
    }
    ResetMouse();
    ClearKeyboard();
    if (foreground && Cfg().dev_mode) gfx::TextureManager::Instance().ReloadChangedTextures();
  }
  if (!foreground) {
    platform.Sleep(kInactiveSleepMs);
    // In the background the last scene is redrawn without collection or screenshots, but only once
    // a frame has run and no recreation is pending.
    if (!recreateOnActivateApp && frameRan) DrawFrame(false);
    return;
  }
  if (toggleFullScreen || recreateOnActivateApp) {
    bool giveUp = false;
    RecreateDisplay(giveUp);
    if (giveUp) {
      platform.Sleep(kRecreateRetryMs);
      return;
    }
  }
  double dt = timer.TakeFrameTime();
  // With fpsLimit 30 the threshold is about 0.0333 s. Ticks of 0.02 s return until the sum reaches
  // 0.04 s, which is then passed as one dt.
  if (fpsLimit >= 1) {
    fpsAccumulator += dt;
    if (fpsAccumulator < 1.0 / fpsLimit) return;
    dt = fpsAccumulator;
    fpsAccumulator = 0;
  }
  if (dt <= 0) return;
  frameRan = true;
  ++frameCount;
  PollMouse();
  PollKeyboard();
  FillMouseTable();
  Update(static_cast<float>(dt));
  // An update that asks to quit or to recreate the device skips drawing this frame.
  if (quit || recreateOnActivateApp) return;
  DrawFrame(true);
}

void Application::DrawFrame(bool collect) {
  gfx::RenderDevice& device = gfx::RenderDevice::Instance();
  device.ClearFrame();
  // Render runs only when BeginFrame succeeds, yet the cleared frame is presented either way.
  if (device.BeginFrame()) {
    Render();
    device.EndFrame(GetDisplay().aspectCorrection);
  }
  if (collect) gfx::TextureManager::Instance().CollectUnreferenced();
  // The screenshot key takes the finished frame.
  if (collect && (IsStruck(kKeyF1) || IsStruck(kKeyF12))) gfx::TakeScreenshot(nullptr, nullptr, 0, 0);
  device.Present();
}

void Application::Update(float dt) {
  if (InErrorView()) return;
  net::NetRequests::Instance().UpdateRequests();
  if (Cfg().dev_mode) {
    // When the console's key handling returns false, the rest of this frame's update is skipped.
    if (!Console::Instance().HandleKeys()) return;
    if (IsDown(kKeyAlt) && IsStruck(kKeyF8)) toggleFullScreen = true;
  }
  if (IsDown(kKeyAlt) && IsStruck(kKeyEnter)) toggleFullScreen = true;
  ScriptUpdate(dt);
  audio::SoundSystem::Instance().UpdateFades(dt);
}

void Application::Render() {
  gfx::RenderDevice& device = gfx::RenderDevice::Instance();
  device.ResetDrawnPolys();
  device.SetBlendMode(1);
  Console& console = Console::Instance();
  const Display& display = GetDisplay();
  if (!InErrorView()) {
    if (ScriptState()) {
      if (TARN_PUSH_GLOBAL("render", "Application::Render")) TARN_CALL_SCRIPT(0, 0, "Application::Render");
      gfx::TextureManager::Statistics textures = gfx::TextureManager::Instance().TextureStatistics();
      RefreshTarnStatistics(textures.count, static_cast<double>(textures.bytes), device.DrawnPolysCount(),
                            device.DrawnPolysSize(), device.DrawCallsCount());
    }
    if (console.Mode() == Console::kOpen) {
      gfx::Tint black;
      black.set = true;
      black.r = black.g = black.b = 0;
      // An open console dims the client area with black at 0.65 alpha before the console is drawn
      // on top.
      gfx::DrawBox(0, 0, 0, static_cast<float>(display.clientWidth), static_cast<float>(display.clientHeight), black,
                   0, 0.65f, 1);
    }
    if (Cfg().dev_mode) console.Draw();
  } else if (Cfg().dev_mode) {
    gfx::Tint black;
    black.set = true;
    black.r = black.g = black.b = 0;
    // In the error view a developer build covers the game area with opaque black so the console
    // stays readable.
    gfx::DrawBox(0, 0, 0, static_cast<float>(display.gameWidth), static_cast<float>(display.gameHeight), black, 0,
                 1, 1);
    console.Draw();
  }
}

bool Application::Shutdown() {
  // Only the first call does any work; later calls report success.
  if (shutDown_) return true;
  shutDown_ = true;
  Cfg().confirm_exit = false;
  // Every step runs whatever happened in the ones before it.
  bool completed = true;
  auto step = [&completed](auto&& work) {
    try {
      work();
    } catch (...) {
      completed = false;
    }
  };
  // The script is destroyed first, while the systems it may still use are alive. The device closes
  // only after the textures, masks and buffers that use it are released.
  step([] { ScriptDestroy(); });
  step([] { CloseScriptHost(); });
  step([] { audio::SoundSystem::Instance().ReleaseAllSounds(); });
  step([] { text::TextRenderer::Instance().ReleaseAllFonts(); });
  step([] { particles::FreeAllScriptEffects(); });
  step([] { gfx::ReleaseMainRenderTarget(); });
  step([] { gfx::ReleaseStaticRenderTarget(); });
  step([] { gfx::ReleaseAllMasks(!InErrorView()); });
  step([] { gfx::FreeAllScriptMasks(); });
  step([] { gfx::TextureManager::Instance().ReleaseAllTextures(!InErrorView()); });
  step([] { gfx::FreeAllScriptBitmaps(); });
  step([] { text::TextRenderer::Instance().ReleaseBuffers(); });
  step([] { gfx::RenderDevice::Instance().CloseDevice(); });
  step([] { audio::SoundSystem::Instance().StopAudio(); });
  step([] { net::NetRequests::Instance().ReleaseAll(); });
  step([] { Console::Instance().SaveHistory(kHistoryFile, false); });
  return completed;
}

int EngineMain(int argc, char** argv) {
  InstallLogSinks();
  for (int i = 1; i < argc; ++i)
    if (strcasecmp(argv[i], "options") == 0) Cfg().optionsFlag = true;
  // "version" counts only as the first argument and returns before the crash handler or the run
  // start; "options" counts in any position.
  if (argc > 1 && std::string(argv[1]) == "version") {
    MessageBoxRequest box;
    box.caption = "Version info";
    box.text = std::string("Tarn Engine Version: ") + kEngineVersion + "\nBuild date: " + kEngineBuildDate;
    Platform::Get().ShowMessageBox(box);
    return 0;
  }
  InstallCrashHandler();
  App().Run();
  RemoveCrashHandler();
  return 0;
}

}  // namespace tarn
