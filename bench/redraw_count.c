/* Benchmark helper: counts how often a window is drawn anew, from outside.
 *   nuvel-redraw-count TITLE SECONDS
 * Waits up to SECONDS for a top-level window named TITLE, then prints a line
 * "MONOTONIC REDRAWS KPX" once a second for SECONDS more: the second's end
 * on CLOCK_MONOTONIC, the number of drawings of the window in that second
 * (a batch of damaged rectangles that the X server reports together) and the
 * thousands of pixels they covered.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static Window find(Display* display, Window window, const char* title) {
  char* name = NULL;
  if (XFetchName(display, window, &name) && name) {
    int match = strcmp(name, title) == 0;
    XFree(name);
    if (match) return window;
  }
  Window root, parent, *children = NULL;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
  Window found = None;
  for (unsigned i = 0; i < count && found == None; ++i) found = find(display, children[i], title);
  if (children) XFree(children);
  return found;
}

/* A window that goes away mid-way is no reason to stop. */
static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s TITLE SECONDS\n", argv[0]);
    return 2;
  }
  int seconds = atoi(argv[2]);
  Display* display = XOpenDisplay(NULL);
  int damage_event, damage_error;
  if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "no X display with the DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  Window window = None;
  for (double until = now_s() + seconds; (window = find(display, DefaultRootWindow(display), argv[1])) == None;) {
    if (now_s() > until) {
      fprintf(stderr, "%s: no window %s within %d s\n", argv[0], argv[1], seconds);
      return 3;
    }
    struct timespec pause = {0, 100000000};
    nanosleep(&pause, NULL);
  }
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XFlush(display);
  double next = now_s() + 1;
  long redraws = 0, pixels = 0;
  for (int second = 0; second < seconds;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damage_event + XDamageNotify) continue;
      XDamageNotifyEvent* damage = (XDamageNotifyEvent*)&event;
      pixels += (long)damage->area.width * damage->area.height;
      if (!damage->more) ++redraws;
    }
    double left = next - now_s();
    if (left <= 0) {
      printf("%.3f %ld %ld\n", next, redraws, pixels / 1000);
      fflush(stdout);
      redraws = pixels = 0;
      next += 1;
      ++second;
      continue;
    }
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, (int)(left * 1e3) + 1);
  }
  XCloseDisplay(display);
  return 0;
}
