#include "shell/terminal_output.h"

#include <unistd.h>

#include <cerrno>

namespace zor {

namespace {

std::string Hex(unsigned char c) {
  static const char kDigits[] = "0123456789abcdef";
  return std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
}

}  // namespace

std::string TerminalEscaper::Feed(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (pendingCr_) {
      pendingCr_ = false;
      out += c == '\n' ? "\r" : "\\r";
    }
    if (pendingC2_) {
      pendingC2_ = false;
      if (c >= 0x80 && c <= 0x9F) {
        out += "\\u00" + Hex(c).substr(2);
        continue;
      }
      out += '\xC2';
    }
    if (c == '\r') {
      pendingCr_ = true;
    } else if (c == 0xC2) {
      pendingC2_ = true;
    } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      out += Hex(c);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string TerminalEscaper::Flush() {
  std::string out;
  if (pendingCr_) out += "\\r";
  if (pendingC2_) out += '\xC2';
  pendingCr_ = pendingC2_ = false;
  return out;
}

namespace {

struct TerminalCookie {
  int fd;
  TerminalEscaper escaper;
};

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

ssize_t CookieWrite(void* cookie, const char* buf, size_t size) {
  auto* c = static_cast<TerminalCookie*>(cookie);
  return WriteAll(c->fd, c->escaper.Feed(std::string_view(buf, size))) ? static_cast<ssize_t>(size) : -1;
}

int CookieClose(void* cookie) {
  auto* c = static_cast<TerminalCookie*>(cookie);
  WriteAll(c->fd, c->escaper.Flush());
  delete c;
  return 0;
}

}  // namespace

void ShowControlsVisiblyOnTerminal(FILE*& stream) {
  std::fflush(stream);
  const int fd = ::fileno(stream);
  if (fd < 0 || ::isatty(fd) == 0) return;
  auto* cookie = new TerminalCookie{fd, {}};
  cookie_io_functions_t io{};
  io.write = CookieWrite;
  io.close = CookieClose;
  FILE* filtered = ::fopencookie(cookie, "w", io);
  if (filtered == nullptr) {
    delete cookie;
    return;
  }
  // Lines appear as they are written, the error stream at once, as before.
  std::setvbuf(filtered, nullptr, stream == stderr ? _IONBF : _IOLBF, 0);
  stream = filtered;
}

}  // namespace zor
