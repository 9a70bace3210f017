/* Benchmark helper: starts a program and watches its window from outside, the
 * way a person sees it, so the program itself needs no hooks.
 *   nuvel-startup-watch TITLE SECONDS -- PROGRAM [ARG...]
 * Prints one line "PID MAPPED_MS PAINTED_MS": the program's process id, the
 * milliseconds from its exec to the mapping of its top-level window named
 * TITLE, and to the first frame in which that window shows more than one
 * colour (a web view paints its background plain before the page's content
 * arrives). Then waits for the program to end and exits with its status.
 * Exits 3 when either moment does not come within SECONDS.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int has_title(Display* display, Window window, const char* title) {
  char* name = NULL;
  int match = 0;
  if (XFetchName(display, window, &name) && name) {
    match = strcmp(name, title) == 0;
    XFree(name);
  }
  return match;
}

static int shows_content(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long first = XGetPixel(image, 0, 0);
  int varied = 0;
  for (int y = 0; y < image->height && !varied; ++y)
    for (int x = 0; x < image->width; ++x)
      if (XGetPixel(image, x, y) != first) {
        varied = 1;
        break;
      }
  XDestroyImage(image);
  return varied;
}

/* A grab of a window that went away mid-way is no reason to stop. */
static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: %s TITLE SECONDS -- PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  const char* title = argv[1];
  double limit_ms = atof(argv[2]) * 1e3;
  Display* display = XOpenDisplay(NULL);
  int damage_event, damage_error;
  if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "no X display with the DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  if (child < 0) return 2;

  Window window = None;
  double mapped = -1, painted = -1;
  while (painted < 0) {
    double left = start + limit_ms - now_ms();
    if (left <= 0) break;
    if (!XPending(display)) {
      struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, (int)left + 1);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && window == None && has_title(display, event.xmap.window, title)) {
      mapped = now_ms() - start;
      window = event.xmap.window;
      XDamageCreate(display, window, XDamageReportNonEmpty);
      if (shows_content(display, window)) painted = now_ms() - start;
    } else if (event.type == damage_event + XDamageNotify && window != None) {
      XDamageSubtract(display, ((XDamageNotifyEvent*)&event)->damage, None, None);
      if (shows_content(display, window)) painted = now_ms() - start;
    }
  }
  if (painted < 0) {
    fprintf(stderr, "%s: no %s window within %s s\n", argv[0], mapped < 0 ? "mapped" : "painted", argv[2]);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    return 3;
  }
  printf("%d %.1f %.1f\n", (int)child, mapped, painted);
  fflush(stdout);
  XCloseDisplay(display);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
