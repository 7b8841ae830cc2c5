// The windowed program's start: `zor /NOSPLASH DOCUMENT` from exec to its
// main window shown and painted with the document open, as a user sees it.
// The program runs unchanged on a private X server (Xvfb) that this
// benchmark starts; it watches the server for the program's top-level
// windows (their creation, mapping, titles and, through the DAMAGE
// extension, every drawing into them). A start is done when the main window
// is mapped, its title names the document and its drawing has come to rest
// (no drawing for kQuietMs, which is not counted): the figure is the later
// of the title and the last drawing. The program is then killed.
//
// The counters give the parts: map_ms (the main window mapped), paint_ms
// (its first drawing), titled_ms (its title names the document), cpu_ms
// (the processor time of the program's threads when the start was done,
// steadier than the figure on a busy machine). zor is
// found beside this program, as scripts/bench builds both into one folder;
// the document (a steam cycle with property calls) and the user's folders
// are made in a temporary folder, the same for every start (the first start
// writes the preferences and the window placement, as a user's first start
// does). ZOR_BENCH_TRACE=1 prints each start's events to standard error.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kQuietMs = 250;
constexpr int kGiveUpMs = 20000;

// xcb keys its extension data by this object's address and fills its id on
// first use, so it must live as long as the connection.
xcb_extension_t g_damageExtension = {"DAMAGE", 0};

constexpr uint8_t kDamageQueryVersion = 0;
constexpr uint8_t kDamageCreate = 1;
constexpr uint8_t kDamageReportRawRectangles = 0;

struct DamageNotifyEvent {
  uint8_t responseType;
  uint8_t level;
  uint16_t sequence;
  uint32_t drawable;
  uint32_t damage;
  uint32_t timestamp;
  int16_t area[4];
  int16_t geometry[4];
};

// One request of the DAMAGE extension (the header's opcode bytes and length
// are filled by xcb).
unsigned SendDamageRequest(xcb_connection_t* c, uint8_t opcode, void* body, size_t size, bool hasReply) {
  xcb_protocol_request_t req{};
  req.count = 2;
  req.ext = &g_damageExtension;
  req.opcode = opcode;
  req.isvoid = hasReply ? 0 : 1;
  iovec parts[4];
  parts[2].iov_base = body;
  parts[2].iov_len = size;
  parts[3].iov_base = nullptr;
  parts[3].iov_len = -size & 3;
  return xcb_send_request(c, hasReply ? XCB_REQUEST_CHECKED : 0, parts + 2, &req);
}

// The private X server and the connection to it.
class PrivateDisplay {
 public:
  ~PrivateDisplay() {
    if (conn_ != nullptr) xcb_disconnect(conn_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

  // Empty on success, else why not.
  std::string Start() {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      server_ = 0;
      return "Xvfb not found";
    }
    std::string number;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) return "Xvfb did not start";
    name_ = ":" + number;
    conn_ = xcb_connect(name_.c_str(), nullptr);
    if (xcb_connection_has_error(conn_)) return "no connection to " + name_;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &g_damageExtension);
    if (ext == nullptr || !ext->present) return "the X server has no DAMAGE extension";
    damageEvent_ = ext->first_event;
    struct {
      uint8_t major, minor;
      uint16_t length;
      uint32_t clientMajor, clientMinor;
    } version{0, 0, 0, 1, 1};
    void* reply = xcb_wait_for_reply(
        conn_, SendDamageRequest(conn_, kDamageQueryVersion, &version, sizeof version, true), nullptr);
    if (reply == nullptr) return "the DAMAGE extension did not answer";
    std::free(reply);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
    netWmName_ = Atom("_NET_WM_NAME");
    xcb_flush(conn_);
    return {};
  }

  const std::string& Name() const { return name_; }
  xcb_connection_t* Conn() const { return conn_; }
  uint8_t DamageEvent() const { return damageEvent_; }
  xcb_atom_t NetWmName() const { return netWmName_; }

  // Reports every drawing into w and its property changes.
  void Watch(xcb_window_t w) {
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn_, w, XCB_CW_EVENT_MASK, &mask);
    struct {
      uint8_t major, minor;
      uint16_t length;
      uint32_t damage, drawable;
      uint8_t level, pad[3];
    } create{0, 0, 0, xcb_generate_id(conn_), w, kDamageReportRawRectangles, {0, 0, 0}};
    SendDamageRequest(conn_, kDamageCreate, &create, sizeof create, false);
    xcb_flush(conn_);
  }

  std::string Title(xcb_window_t w) {
    for (xcb_atom_t a : {netWmName_, static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
      xcb_get_property_reply_t* r =
          xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
      if (r == nullptr) continue;
      std::string s(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
      std::free(r);
      if (!s.empty()) return s;
    }
    return {};
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
  }

  pid_t server_ = 0;
  std::string name_;
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t damageEvent_ = 0;
  xcb_atom_t netWmName_ = XCB_ATOM_NONE;
};

// What one start took, in ms from exec (negative: did not happen).
struct StartTimes {
  double mapped = -1, firstPaint = -1, titled = -1, done = -1, cpu = 0;
  std::string error;
};

// The processor time of all threads of process pid so far, in ms.
double ThreadTimeMs(pid_t pid) {
  double ns = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double run = 0;
    if (in >> run) ns += run;
  }
  return ns / 1e6;
}

struct WindowSeen {
  double mapped = -1;
  std::string title;
  double firstPaint = -1, lastPaint = -1, titled = -1;
};

StartTimes StartOnce(PrivateDisplay& display, const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& documentName, const fs::path& log,
                     bool trace) {
  StartTimes out;
  xcb_connection_t* c = display.Conn();
  while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);  // the previous start's leftovers
  std::vector<std::string> argStore = args;
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = env;
  std::vector<char*> envp;
  for (std::string& v : envStore) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const Clock::time_point t0 = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    out.error = "spawn failed";
    return out;
  }
  auto ms = [t0] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  std::map<xcb_window_t, WindowSeen> windows;
  xcb_window_t main = 0;
  const int fd = xcb_get_file_descriptor(c);
  auto onTitle = [&](xcb_window_t w, double at) {
    WindowSeen& s = windows[w];
    s.title = display.Title(w);
    if (trace) std::fprintf(stderr, "%8.1f title %x \"%s\"\n", at, w, s.title.c_str());
    if (s.titled < 0 && s.title.find(documentName) != std::string::npos) s.titled = at;
  };
  for (;;) {
    const double now = ms();
    if (main != 0) {
      const WindowSeen& s = windows[main];
      const double last = std::max(s.lastPaint, s.titled);
      if (now - last >= kQuietMs) {
        out.mapped = s.mapped;
        out.firstPaint = s.firstPaint;
        out.titled = s.titled;
        out.done = last;
        out.cpu = ThreadTimeMs(pid);
        break;
      }
    }
    if (now > kGiveUpMs) {
      out.error = "no painted main window naming the document (see " + log.string() + ")";
      break;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      out.error = "zor ended at start (see " + log.string() + ")";
      pid = 0;
      break;
    }
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 5);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const double at = ms();
      const uint8_t type = e->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* ce = reinterpret_cast<xcb_create_notify_event_t*>(e);
        windows[ce->window];
        display.Watch(ce->window);
      } else if (type == XCB_MAP_NOTIFY) {
        const auto* me = reinterpret_cast<xcb_map_notify_event_t*>(e);
        WindowSeen& s = windows[me->window];
        if (s.mapped < 0) s.mapped = at;
        if (trace) std::fprintf(stderr, "%8.1f map %x\n", at, me->window);
        onTitle(me->window, at);
      } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* pe = reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (pe->atom == XCB_ATOM_WM_NAME || pe->atom == display.NetWmName()) onTitle(pe->window, at);
      } else if (type == display.DamageEvent()) {
        const auto* de = reinterpret_cast<DamageNotifyEvent*>(e);
        WindowSeen& s = windows[de->drawable];
        if (s.firstPaint < 0) s.firstPaint = at;
        s.lastPaint = at;
        if (trace)
          std::fprintf(stderr, "%8.1f paint %x %dx%d+%d+%d\n", at, de->drawable, de->area[2], de->area[3],
                       de->area[0], de->area[1]);
      }
      std::free(e);
    }
    if (main == 0) {
      for (auto& [w, s] : windows) {
        if (s.mapped >= 0 && s.titled >= 0 && s.firstPaint >= 0) main = w;
      }
    }
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return out;
}

}  // namespace

namespace {

// The document: a steam cycle, so the start compiles property calls too.
constexpr const char* kDocument = R"("Simple ideal Rankine cycle with water on the IAPWS-95 formulation"
$UnitSystem SI C kPa kJ mass

P_cond = 75 [kPa]
P_boil = 3000 [kPa]
T3 = 350 [C]
h1 = Enthalpy(Steam_IAPWS, P=P_cond, x=0)
v1 = Volume(Steam_IAPWS, P=P_cond, x=0)
w_pump = v1*(P_boil - P_cond)*convert(m^3-kPa/kg, kJ/kg)
h2 = h1 + w_pump
h3 = Enthalpy(Steam_IAPWS, T=T3, P=P_boil)
s3 = Entropy(Steam_IAPWS, T=T3, P=P_boil)
h4 = Enthalpy(Steam_IAPWS, P=P_cond, s=s3)
x4 = Quality(Steam_IAPWS, P=P_cond, s=s3)
w_turb = h3 - h4
q_in = h3 - h2
eta = (w_turb - w_pump)/q_in
)";

void BM_GuiStartToPaintedDocument(benchmark::State& state) {
  const fs::path zor = fs::read_symlink("/proc/self/exe").parent_path() / "zor";
  if (!fs::exists(zor)) {
    state.SkipWithError(("no " + zor.string()).c_str());
    return;
  }
  PrivateDisplay display;
  if (const std::string why = display.Start(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("zor_bench_gui_start_" + std::to_string(::getpid()));
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  const fs::path document = dir / "rankine_cycle.txt";
  std::ofstream(document) << kDocument;
  std::vector<std::string> env = {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                                  "HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string()};
  for (const char* keep : {"PATH", "LANG", "LC_ALL", "ZOR_DATA_DIR", "DBUS_SESSION_BUS_ADDRESS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  const char* traceEnv = std::getenv("ZOR_BENCH_TRACE");
  const bool trace = traceEnv != nullptr && *traceEnv == '1';
  double mapped = 0, painted = 0, titled = 0, cpu = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const StartTimes t = StartOnce(display, zor.string(), {"/NOSPLASH", document.string()}, env,
                                   document.filename().string(), dir / "zor.log", trace);
    if (!t.error.empty()) {
      state.SkipWithError(t.error.c_str());
      break;
    }
    if (trace) std::fprintf(stderr, "done at %.1f ms\n", t.done);
    state.SetIterationTime(t.done / 1000.0);
    mapped += t.mapped;
    painted += t.firstPaint;
    titled += t.titled;
    cpu += t.cpu;
    ++runs;
  }
  if (runs > 0) {
    state.counters["map_ms"] = mapped / runs;
    state.counters["paint_ms"] = painted / runs;
    state.counters["titled_ms"] = titled / runs;
    state.counters["cpu_ms"] = cpu / runs;
  }
  state.counters["target_ms"] = 300;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_GuiStartToPaintedDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

}  // namespace

BENCHMARK_MAIN();
