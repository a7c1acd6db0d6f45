/* Watches the X screen while a program starts, without driving it: launches the program, grabs
 * the whole screen every few milliseconds and prints, as one JSON line, when the screen first
 * showed most of what it finally shows (first painted) and when it last changed (at rest).
 *   watch QUIET_MS TIMEOUT_MS [--save FILE.ppm] [--timeline] -- PROGRAM [ARGS...]
 * --timeline adds every change: its time and the share of the screen's pixels it changed.
 * A change confined to a caret-sized box (a blinking text cursor) does not count as a change.
 * The screen is at rest once nothing else has changed for QUIET_MS, counted only once the
 * window's first frame (the change that covered most of the screen) has changed again: that
 * frame is GTK's empty window, and the web view's own first frame can follow it seconds later
 * (WebKit's GPU path on a machine without one), so its stillness is not the page at rest. A
 * window that never changes after its first frame is taken as at rest after kBlankMs. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMaxFrames = 4096, kCaretWidth = 4, kCaretHeight = 64, kBlankMs = 20000 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static uint32_t pixel(const XImage* image, int x, int y) {
  return *(const uint32_t*)(image->data + (long)y * image->bytes_per_line + (long)x * 4) & 0xffffffu;
}

/* Pixels that differ from the screen's most common colour: what has been drawn on it. */
static long drawn_pixels(const XImage* image) {
  uint32_t samples[1024];
  int n = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) samples[n++] = pixel(image, x * image->width / 32, y * image->height / 32);
  }
  uint32_t common = samples[0];
  int best = 0;
  for (int i = 0; i < n; ++i) {
    int count = 0;
    for (int j = 0; j < n; ++j) count += samples[j] == samples[i];
    if (count > best) {
      best = count;
      common = samples[i];
    }
  }
  long drawn = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) drawn += pixel(image, x, y) != common;
  }
  return drawn;
}

/* 1 when the two frames differ beyond a caret-sized box, 0 when they differ only inside one, -1
 * when they are the same. `changed` gets the number of pixels that differ. */
static int compare(const XImage* a, const XImage* b, long* changed) {
  *changed = 0;
  int left = a->width, right = -1, top = a->height, bottom = -1;
  for (int y = 0; y < a->height; ++y) {
    const uint32_t* ra = (const uint32_t*)(a->data + (long)y * a->bytes_per_line);
    const uint32_t* rb = (const uint32_t*)(b->data + (long)y * b->bytes_per_line);
    if (memcmp(ra, rb, (size_t)a->width * 4) == 0) continue;
    if (y < top) top = y;
    bottom = y;
    for (int x = 0; x < a->width; ++x) {
      if ((ra[x] & 0xffffffu) == (rb[x] & 0xffffffu)) continue;
      ++*changed;
      if (x < left) left = x;
      if (x > right) right = x;
    }
  }
  if (bottom < 0) return -1;
  return (right - left + 1 <= kCaretWidth && bottom - top + 1 <= kCaretHeight) ? 0 : 1;
}

static void save(const XImage* image, const char* path) {
  FILE* f = fopen(path, "wb");
  if (!f) return;
  fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      uint32_t p = pixel(image, x, y);
      unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
      fwrite(rgb, 1, 3, f);
    }
  }
  fclose(f);
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: watch QUIET_MS TIMEOUT_MS [--save FILE.ppm] [--timeline] -- PROGRAM [ARGS...]\n");
    return 2;
  }
  double quiet = atof(argv[1]), timeout = atof(argv[2]);
  const char* save_path = NULL;
  int timeline = 0;
  int i = 3;
  if (strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
    save_path = argv[i + 1];
    i += 2;
  }
  if (i < argc && strcmp(argv[i], "--timeline") == 0) {
    timeline = 1;
    ++i;
  }
  if (i >= argc || strcmp(argv[i], "--") != 0 || i + 1 >= argc) {
    fprintf(stderr, "watch: the program follows --\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "watch: cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  int width = attributes.width, height = attributes.height;

  static double changed_at[kMaxFrames];
  static long drawn[kMaxFrames];
  static long changed_pixels[kMaxFrames];
  int frames = 0;
  int window_frame = -1; /* the change that showed the window */

  double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[i + 1], argv + i + 1);
    _exit(127);
  }
  XImage* last = XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  double last_change = start;
  int rc = 0;
  for (;;) {
    struct timespec pause = {0, 2 * 1000 * 1000};
    nanosleep(&pause, NULL);
    XImage* frame = XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    double t = now_ms();
    long changed = 0;
    if (compare(frame, last, &changed) == 1) {
      if (frames < kMaxFrames) {
        changed_at[frames] = t - start;
        changed_pixels[frames] = changed;
        drawn[frames] = drawn_pixels(frame);
        /* The window fills the screen: its first frame changes most of it. */
        if (window_frame < 0 && changed * 2 >= (long)width * height) window_frame = frames;
        ++frames;
      }
      last_change = t;
    }
    XDestroyImage(last);
    last = frame;
    if (window_frame >= 0) {
      double still = frames > window_frame + 1 ? quiet : (quiet > kBlankMs ? quiet : kBlankMs);
      if (t - last_change >= still) break;
    }
    if (t - start >= timeout) {
      rc = 3;
      break;
    }
  }
  kill(-child, SIGTERM);
  if (save_path) save(last, save_path);
  XDestroyImage(last);
  XCloseDisplay(display);

  /* First painted: the first frame showing at least half of what the screen shows at rest. */
  double first = -1;
  for (int f = 0; f < frames; ++f) {
    if (drawn[f] * 2 >= drawn[frames - 1]) {
      first = changed_at[f];
      break;
    }
  }
  printf("{\"first_painted_ms\": %.1f, \"at_rest_ms\": %.1f, \"changes\": %d, \"timed_out\": %s", first,
         frames > 0 ? changed_at[frames - 1] : -1.0, frames, rc ? "true" : "false");
  if (timeline) {
    printf(", \"start_monotonic_ms\": %.1f, \"timeline\": [", start);
    for (int f = 0; f < frames; ++f) {
      printf("%s[%.1f, %.4f]", f ? ", " : "", changed_at[f], (double)changed_pixels[f] / ((double)width * height));
    }
    printf("]");
  }
  printf("}\n");
  return rc;
}
