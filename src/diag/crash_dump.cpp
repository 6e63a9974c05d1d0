/*
 * Writes the text crash dump through a small buffered writer that calls only open, read, write and
 * close and formats numbers by hand, so it can run inside a signal handler. The signal, its
 * sender, address, process, thread and (on x86-64) registers come first, then the thread ids and a
 * copy of /proc/self/maps. The buffer is flushed before the stack walk, which is written last.
 * Once any write fails, every later write is dropped, and the result reports that failure.
 */
#include "diag/crash_dump.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "diag/stack_walk.h"

namespace tarn::crash {

namespace {

// 128 frames of two 64-bit words are 2 KiB on the handler's stack.
constexpr int kMaxFrames = 128;

// Buffered writes to a file descriptor, with numbers formatted by hand.
class SafeWriter {
 public:
  explicit SafeWriter(int fd) : fd_(fd) {}

  // A full buffer is written out before the next character goes in.
  void Char(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  void Text(const char* text) {
    while (*text) Char(*text++);
  }
  // Always sixteen zero-padded digits: 255 prints as 0x00000000000000ff.
  void Hex(uint64_t value) {
    Text("0x");
    for (int shift = 60; shift >= 0; shift -= 4) Char("0123456789abcdef"[(value >> shift) & 15]);
  }
  // The magnitude is taken in unsigned arithmetic, so the most negative value negates without
  // overflow. Digits are collected lowest first and then emitted in reverse: -42 collects '2','4'
  // and prints '-','4','2'. Twenty digits is the most any 64-bit value needs, so 24 is enough.
  void Decimal(int64_t value) {
    char digits[24];
    int count = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) Char('-');
    while (count) Char(digits[--count]);
  }
  void Line(const char* key, int64_t value) {
    Text(key);
    Char(' ');
    Decimal(value);
    Char('\n');
  }
  // Copies a whole file (a /proc file, whose size is not known beforehand).
  void CopyFile(const char* path) {
    int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    Flush();
    char chunk[4096];
    ssize_t got;
    while ((got = read(in, chunk, sizeof chunk)) > 0) Raw(chunk, static_cast<size_t>(got));
    close(in);
  }
  // Returns false once any write has failed, even if this flush wrote nothing.
  bool Flush() {
    Raw(buffer_, used_);
    used_ = 0;
    return ok_;
  }

 private:
  // A short write advances and writes the rest; a write returning zero or less stops this call and
  // all later ones.
  void Raw(const char* data, size_t size) {
    while (size > 0 && ok_) {
      ssize_t done = write(fd_, data, size);
      if (done <= 0) {
        ok_ = false;
        break;
      }
      data += done;
      size -= static_cast<size_t>(done);
    }
  }

  int fd_;
  char buffer_[4096];
  size_t used_ = 0;
  bool ok_ = true;
};

void WriteRegisters(SafeWriter& out, const ucontext_t* context) {
#if defined(__x86_64__)
  // Register names with their gregs indexes; other processors write no register lines.
  static const struct {
    const char* name;
    int index;
  } kRegisters[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
                    {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
                    {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
                    {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
  for (const auto& reg : kRegisters) {
    out.Text("register ");
    out.Text(reg.name);
    out.Char(' ');
    out.Hex(static_cast<uint64_t>(context->uc_mcontext.gregs[reg.index]));
    out.Char('\n');
  }
#else
  (void)out, (void)context;
#endif
}

// Every thread of the process, from /proc/self/task.
void WriteThreadIds(SafeWriter& out) {
  // Read with the raw getdents64 system call instead of opendir, keeping to system calls inside
  // the handler.
  int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char entries[4096];
  long got;
  while ((got = syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0) {
    for (long at = 0; at < got;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      unsigned short length;
      // Copied out because the record length need not be aligned; a zero length would never
      // advance, so it ends the buffer.
      __builtin_memcpy(&length, entries + at + 16, sizeof length);
      const char* name = entries + at + 19;
      if (length == 0) break;
      // Only names starting with a digit are thread ids, which skips "." and "..".
      if (name[0] >= '0' && name[0] <= '9') {
        out.Text("thread-id ");
        out.Text(name);
        out.Char('\n');
      }
      at += length;
    }
  }
  close(dir);
}

}  // namespace

const char* SignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

bool WriteCrashDump(int fd, int signalNumber, const siginfo_t* info, void* signalContext, const char* location) {
  SafeWriter out(fd);
  out.Text("tarn crash dump 1\nsignal ");
  out.Decimal(signalNumber);
  out.Char(' ');
  out.Text(SignalName(signalNumber));
  out.Char('\n');
  out.Line("code", info ? info->si_code : 0);
  // A si_code of zero or less marks a signal sent by a process (kill, raise), the only case in
  // which si_pid names a sender.
  out.Line("sender", info && info->si_code <= 0 ? info->si_pid : 0);
  out.Text("address ");
  out.Hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  out.Text("\nlocation ");
  out.Text(location);
  out.Char('\n');
  out.Line("process", getpid());
  out.Line("thread", static_cast<int64_t>(syscall(SYS_gettid)));
  if (signalContext) WriteRegisters(out, static_cast<const ucontext_t*>(signalContext));
  // The maps and threads first: they cannot fault. The stack walk reads
  // memory the crash may have damaged, so it comes last.
  WriteThreadIds(out);
  out.Text("maps\n");
  out.CopyFile("/proc/self/maps");
  out.Text("end of maps\n");
  // Everything before the walk reaches the file first, so a fault during the walk still leaves
  // these lines.
  out.Flush();
  StackFrame frames[kMaxFrames];
  int count = WalkSignalStack(signalContext, frames, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    out.Text("frame ");
    out.Hex(frames[i].pc);
    out.Char(' ');
    out.Hex(frames[i].sp);
    out.Char('\n');
  }
  out.Text("end of dump\n");
  return out.Flush();
}

}  // namespace tarn::crash
