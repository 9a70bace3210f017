/* Test helper: a desktop's tray host as the session bus shows it, the
 * StatusNotifier watcher with a host registered, until the test ends it.
 * It prints "owned" once the watcher's name is its own and "item NAME" for
 * every icon that registers with it.
 *   nuvel-tray-watcher
 */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>
#include <stdlib.h>

/* GDBus checks incoming calls against this description before it hands them on, so on_call and
   on_get can rely on the declared names and argument types. */
static const char* kIntrospection =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

/* Owns the name of each registered item. on_call appends to it and on_get reads it; entries stay
   until the program ends. */
static GPtrArray* items;

static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path, const gchar* interface,
                    const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  (void)path;
  (void)data;
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = NULL;
    /* "&s" borrows the string from parameters, so service is not freed here. */
    g_variant_get(parameters, "(&s)", &service);
    /* An item names its object path only, and then lives at the caller. */
    gchar* item = service[0] == '/' ? g_strconcat(sender, service, NULL) : g_strdup(service);
    /* A sender ":1.42" with the service "/StatusNotifierItem" is stored as
       ":1.42/StatusNotifierItem", while a bus name is stored as given. The array takes ownership,
       and item stays valid for the uses below. */
    g_ptr_array_add(items, item);
    printf("item %s\n", item);
    /* Output to a pipe is buffered in blocks, so without the flush a waiting test would not see
       the line. */
    fflush(stdout);
    g_dbus_connection_emit_signal(connection, NULL, "/StatusNotifierWatcher", interface, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", item), NULL);
  }
  /* Both methods return nothing, and the caller waits until it is told so. Registering a host
     needs no more than this reply, since on_get reports one from the start. */
  g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant* on_get(GDBusConnection* connection, const gchar* sender, const gchar* path, const gchar* interface,
                        const gchar* property, GError** error, gpointer data) {
  (void)connection;
  (void)sender;
  (void)path;
  (void)interface;
  (void)error;
  (void)data;
  if (g_strcmp0(property, "RegisteredStatusNotifierItems") == 0)
    return g_variant_new_strv((const gchar* const*)items->pdata, items->len);
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  /* Only ProtocolVersion is left at this point, as GDBus turns away undeclared properties. */
  return g_variant_new_int32(0);
}

/* Runs once the bus is connected but before the name is requested, so whoever sees the name appear
   finds the object already in place. */
static void on_bus(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)name;
  static const GDBusInterfaceVTable vtable = {on_call, on_get, NULL, {0}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", info->interfaces[0], &vtable, data, NULL,
                                    NULL);
  /* The registration holds its own reference to the interface description. */
  g_dbus_node_info_unref(info);
}

static void on_owned(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)connection;
  (void)name;
  (void)data;
  printf("owned\n");
  fflush(stdout);
}

/* Also called when there is no session bus or the name already has an owner, so a test gets an
   exit status of 1 instead of waiting for "owned". */
static void on_lost(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)connection;
  (void)data;
  fprintf(stderr, "could not own %s\n", name);
  exit(1);
}

/* GLib calls this from the main loop and not inside the signal handler, so quitting the loop here
   is allowed and main can give up the name. */
static gboolean on_term(gpointer loop) {
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

int main(void) {
  /* Has to exist before the loop runs, because on_call and on_get use it without a check. */
  items = g_ptr_array_new_with_free_func(g_free);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus,
                               on_owned, on_lost, NULL, NULL);
  g_unix_signal_add(SIGTERM, on_term, loop);
  g_main_loop_run(loop);
  g_bus_unown_name(owner);
  return 0;
}
