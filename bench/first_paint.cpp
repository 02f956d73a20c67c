// Starts a program and reports how long it takes until its page shows on the
// screen, judged from the screen's pixels alone so that any two programs are
// measured the same way. Built and run by bench/run.sh.
//
//   first_paint [--hold-ms N] [--timeout-ms N] [--save FRAME.ppm] -- PROGRAM [ARG...]
//
// The screen must be white before the program starts (Xvfb -wr) and the
// program's window must cover it. The page counts as painted once the screen
// shows text on a background: mostly light with some dark pixels, or the
// other way round. Prints one JSON line:
// {"first_paint_ms":..,"rss_kib":..,"pss_kib":..,"private_kib":..,"others_rss_kib":..},
// the memory figures read --hold-ms after the paint: the program's own
// resident set (also proportional and private) and that of its child
// processes (the web view's processes).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Text of the page's heading is near black; its background is white.
constexpr int k_dark_channel_max = 0x50;
constexpr int k_light_channel_min = 0xf0;
constexpr long k_dark_pixels_min = 200;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "first_paint: %s\n", text.c_str());
  std::exit(2);
}

class ScreenGrabber {
public:
  explicit ScreenGrabber(Display* display) : m_display(display) {
    const int screen = DefaultScreen(display);
    m_root = RootWindow(display, screen);
    m_width = DisplayWidth(display, screen);
    m_height = DisplayHeight(display, screen);
    if (!XShmQueryExtension(display))
      return;
    m_image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, nullptr, &m_segment, m_width, m_height);
    if (!m_image)
      return;
    m_segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_height,
                             IPC_CREAT | 0600);
    if (m_segment.shmid < 0)
      fail(std::string("shmget failed: ") + std::strerror(errno));
    m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
    m_segment.readOnly = False;
    XShmAttach(display, &m_segment);
    XSync(display, False);
    // Removed now, freed once both sides detach.
    shmctl(m_segment.shmid, IPC_RMID, nullptr);
  }
  ScreenGrabber(const ScreenGrabber&) = delete;
  ScreenGrabber& operator=(const ScreenGrabber&) = delete;
  ~ScreenGrabber() {
    if (!m_image)
      return;
    XShmDetach(m_display, &m_segment);
    XDestroyImage(m_image);
    shmdt(m_segment.shmaddr);
  }

  // True when the screen shows text on a page, dark on light or light on dark.
  bool page_painted() {
    XImage* image = m_image;
    XImage* fallback = nullptr;
    if (m_image) {
      if (!XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes))
        return false;
    } else {
      fallback = XGetImage(m_display, m_root, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
      if (!fallback)
        return false;
      image = fallback;
    }
    // The time of one grab and scan is the probe's resolution: read 32-bit
    // pixels directly rather than through XGetPixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    long dark = 0;
    long light = 0;
    for (int y = 0; y < m_height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
      for (int x = 0; x < m_width; ++x) {
        const unsigned long pixel = direct ? row[x] : XGetPixel(image, x, y);
        const int r = static_cast<int>((pixel >> 16) & 0xff);
        const int g = static_cast<int>((pixel >> 8) & 0xff);
        const int b = static_cast<int>(pixel & 0xff);
        if (r <= k_dark_channel_max && g <= k_dark_channel_max && b <= k_dark_channel_max)
          ++dark;
        else if (r >= k_light_channel_min && g >= k_light_channel_min && b >= k_light_channel_min)
          ++light;
      }
    }
    const long total = static_cast<long>(m_width) * m_height;
    // Dark text on a light page, or light text on a dark one (the launch screen).
    const bool painted = (dark >= k_dark_pixels_min && light * 2 >= total) ||
                         (light >= k_dark_pixels_min && dark * 2 >= total);
    if (painted && !m_save_path.empty())
      save(image);
    if (fallback)
      XDestroyImage(fallback);
    return painted;
  }

  // Keeps the frame that counted as painted, to check what was detected.
  void save_to(std::string path) { m_save_path = std::move(path); }

private:
  void save(XImage* image) const {
    std::ofstream out(m_save_path, std::ios::binary);
    out << "P6\n" << m_width << ' ' << m_height << "\n255\n";
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xff),
                             static_cast<char>((pixel >> 8) & 0xff),
                             static_cast<char>(pixel & 0xff)};
        out.write(rgb, 3);
      }
    }
  }

  std::string m_save_path;
  Display* m_display;
  Window m_root;
  int m_width;
  int m_height;
  XImage* m_image = nullptr;
  XShmSegmentInfo m_segment{};
};

// The value in kB of the line "<field>:" of a /proc file, or -1.
long proc_field_kib(const std::string& path, const std::string& field) {
  std::ifstream file(path);
  std::string line;
  const std::string prefix = field + ":";
  while (std::getline(file, line)) {
    if (line.rfind(prefix, 0) == 0)
      return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

long rss_kib(pid_t pid) {
  return proc_field_kib("/proc/" + std::to_string(pid) + "/status", "VmRSS");
}

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  while (file >> child)
    children.push_back(child);
  return children;
}

long descendants_rss_kib(pid_t pid) {
  long total = 0;
  for (pid_t child : children_of(pid)) {
    total += std::max(0L, rss_kib(child));
    total += descendants_rss_kib(child);
  }
  return total;
}

bool group_alive(pid_t group) {
  return kill(-group, 0) == 0 || errno != ESRCH;
}

// Ends the program and everything it started (they share its process group).
void stop(pid_t child) {
  kill(-child, SIGTERM);
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    waitpid(child, &status, WNOHANG);
    if (!group_alive(child))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-child, SIGKILL);
  waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv) {
  long hold_ms = 0;
  long timeout_ms = 20000;
  std::string save_path;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string argument = argv[first];
    if (argument == "--") {
      ++first;
      break;
    }
    if (argument == "--hold-ms" && first + 1 < argc)
      hold_ms = std::strtol(argv[++first], nullptr, 10);
    else if (argument == "--timeout-ms" && first + 1 < argc)
      timeout_ms = std::strtol(argv[++first], nullptr, 10);
    else if (argument == "--save" && first + 1 < argc)
      save_path = argv[++first];
    else
      fail("unknown option " + argument);
  }
  if (first >= argc)
    fail(
        "usage: first_paint [--hold-ms N] [--timeout-ms N] [--save FRAME.ppm] -- PROGRAM [ARG...]");

  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display)
    fail("cannot open the display");
  ScreenGrabber grabber(display.get());
  if (grabber.page_painted())
    fail("the screen already shows a page before the program started");
  grabber.save_to(save_path);

  const auto started = Clock::now();
  const pid_t child = fork();
  if (child < 0)
    fail(std::string("fork failed: ") + std::strerror(errno));
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[first], argv + first);
    std::fprintf(stderr, "first_paint: cannot run %s: %s\n", argv[first], std::strerror(errno));
    _exit(127);
  }
  setpgid(child, child);

  const auto deadline = started + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child)
      fail(std::string(argv[first]) + " exited before its page was painted");
    if (grabber.page_painted())
      break;
    if (Clock::now() > deadline) {
      stop(child);
      fail("no page painted within the time-out");
    }
    // A grab and scan takes about a millisecond of a core; pausing leaves most
    // of the machine to the program being measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double painted_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - started).count();

  long rss = -1;
  long pss = -1;
  long private_kib = -1;
  long others = -1;
  if (hold_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    const std::string rollup = "/proc/" + std::to_string(child) + "/smaps_rollup";
    rss = rss_kib(child);
    pss = proc_field_kib(rollup, "Pss");
    private_kib = proc_field_kib(rollup, "Private_Clean") + proc_field_kib(rollup, "Private_Dirty");
    others = descendants_rss_kib(child);
  }
  stop(child);

  std::ostringstream out;
  out << "{\"first_paint_ms\":" << painted_ms << ",\"rss_kib\":" << rss << ",\"pss_kib\":" << pss
      << ",\"private_kib\":" << private_kib << ",\"others_rss_kib\":" << others << "}";
  std::puts(out.str().c_str());
  return 0;
}
