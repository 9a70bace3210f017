/* Test helper: finds, describes and closes a top-level X11 window the way a
 * window manager would, so the shell's tests need no window manager.
 *   nuvel-x11-window find TITLE   prints the id of the mapped-or-not top-level named TITLE
 *   nuvel-x11-window info ID      prints "width height viewable min_width min_height urgent iconic"
 *                                 (iconic: the window asks to be mapped minimised)
 *   nuvel-x11-window close ID     sends WM_DELETE_WINDOW, as a title bar's close button does
 *   nuvel-x11-window close-watch ID
 *                                 closes it the same way and prints what the program did within
 *                                 10 s: "minimised" (it asked the window manager to iconify it),
 *                                 "unmapped", "destroyed" or "nothing"
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static int has_title(Display* display, Window window, const char* title) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int match = 0;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &value) ==
          Success &&
      value) {
    match = strcmp((const char*)value, title) == 0;
    XFree(value);
    return match;
  }
  char* name = NULL;
  if (XFetchName(display, window, &name) && name) {
    match = strcmp(name, title) == 0;
    XFree(name);
  }
  return match;
}

static int find(Display* display, const char* title) {
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 1;
  for (unsigned int i = 0; i < count; ++i) {
    if (has_title(display, children[i], title)) {
      printf("0x%lx\n", (unsigned long)children[i]);
      XFree(children);
      return 0;
    }
  }
  if (children) XFree(children);
  return 1;
}

static int info(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XSizeHints hints;
  long supplied = 0;
  int min_width = 0, min_height = 0;
  if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PMinSize)) {
    min_width = hints.min_width;
    min_height = hints.min_height;
  }
  int urgent = 0, iconic = 0;
  XWMHints* wm = XGetWMHints(display, window);
  if (wm) {
    urgent = (wm->flags & XUrgencyHint) != 0;
    iconic = (wm->flags & StateHint) && wm->initial_state == IconicState;
    XFree(wm);
  }
  printf("%d %d %d %d %d %d %d\n", attributes.width, attributes.height, attributes.map_state == IsViewable, min_width,
         min_height, urgent, iconic);
  return 0;
}

static int close_window(Display* display, Window window) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

/* A program iconifies its window by asking the window manager through the
 * root window (ICCCM 4.1.4); every client that listens there sees the request. */
static int close_and_watch(Display* display, Window window) {
  Atom change_state = XInternAtom(display, "WM_CHANGE_STATE", False);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  close_window(display, window);
  int fd = ConnectionNumber(display);
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (now = start; now.tv_sec - start.tv_sec < 10; clock_gettime(CLOCK_MONOTONIC, &now)) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      const char* seen = NULL;
      if (event.type == ClientMessage && event.xclient.window == window && event.xclient.message_type == change_state &&
          event.xclient.data.l[0] == IconicState)
        seen = "minimised";
      else if (event.type == UnmapNotify && event.xunmap.window == window)
        seen = "unmapped";
      else if (event.type == DestroyNotify && event.xdestroywindow.window == window)
        seen = "destroyed";
      if (seen) {
        printf("%s\n", seen);
        return 0;
      }
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval tick = {0, 100000};
    select(fd + 1, &readable, NULL, NULL, &tick);
  }
  printf("nothing\n");
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s find TITLE | info ID | close ID | close-watch ID\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open display\n");
    return 2;
  }
  int status = 2;
  if (strcmp(argv[1], "find") == 0)
    status = find(display, argv[2]);
  else if (strcmp(argv[1], "info") == 0)
    status = info(display, (Window)strtoul(argv[2], NULL, 0));
  else if (strcmp(argv[1], "close") == 0)
    status = close_window(display, (Window)strtoul(argv[2], NULL, 0));
  else if (strcmp(argv[1], "close-watch") == 0)
    status = close_and_watch(display, (Window)strtoul(argv[2], NULL, 0));
  XCloseDisplay(display);
  return status;
}
