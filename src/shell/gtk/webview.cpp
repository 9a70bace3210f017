// Window `main` and its web view: the custom scheme serving the embedded
// interface, the page bridge and the navigation policy.
#include <libsoup/soup.h>

#include <iostream>
#include <string>
#include <string_view>

#include "context/interface_files.h"
#include "core/answer.h"
#include "core/setup.h"
#include "shell/origin.h"
#include "shell/page_script.h"
#include "shell_app.h"

namespace nuvel::shell::gtk {
namespace {

// The script world of the relay: the page's own scripts never see the
// message handler, only the document events of the page script.
constexpr const char* kBridgeWorld = "nuvel-bridge";
constexpr const char* kHandlerName = "nuvel";
constexpr const char* kPaintedHandlerName = "nuvelPainted";

// Forwards the page script's call events to the native side and its answers
// back. It runs in the top frame only, so no frame can reach the handler.
// A call's text begins {"id":N, as the page script writes it: the relay reads
// the id there rather than parse a call that may carry a whole backup, and
// hands the answer text on behind the id as it came (page_script.cpp).
constexpr const char* kRelayScript = R"JS((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.nuvel;
  const answer = (id, text) => document.dispatchEvent(new CustomEvent('nuvel:answer', { detail: id + ':' + text }));
  const opening = '{"id":';
  document.addEventListener('nuvel:call', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string' || !detail.startsWith(opening)) return;
    const comma = detail.indexOf(',', opening.length);
    const id = comma > 0 ? Number(detail.slice(opening.length, comma)) : NaN;
    if (!Number.isSafeInteger(id) || id < 1) return;
    handler.postMessage(detail).then(
      (text) => answer(id, typeof text === 'string' ? text : JSON.stringify({ err: 'no answer from the shell' })),
      (error) => answer(id, JSON.stringify({ err: String(error && error.message ? error.message : error) })));
  });
  // The page's first content on screen: start-up work that waited for it may run.
  try {
    new PerformanceObserver((list, observer) => {
      if (!list.getEntriesByName('first-contentful-paint').length) return;
      observer.disconnect();
      window.webkit.messageHandlers.nuvelPainted.postMessage('');
    }).observe({ type: 'paint', buffered: true });
  } catch {}
})();
)JS";

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !is_app_uri(uri)) return finish_not_found(request);
  auto file = context::lookup_interface_file(app_request_path(uri));
  if (!file) return finish_not_found(request);

  auto size = static_cast<gint64>(file->bytes.size());
  // The decompressed files stay in memory for the life of the process.
  GBytes* bytes = g_bytes_new_static(file->bytes.data(), file->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, std::string(file->content_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Module scripts are fetched in CORS mode even from their own origin.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// One page call, answered exactly once through its reply object.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  JSCContext* js = jsc_value_get_context(value);
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  auto respond = [js, reply](std::string line) {
    JSCValue* answer = jsc_value_new_string(js, line.c_str());
    give_back_answer_buffer(std::move(line));
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  };
  // The call is read where JavaScriptCore put it: an import's call carries
  // the whole backup document.
  gchar* message = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  const char* uri = app.view ? webkit_web_view_get_uri(app.view) : nullptr;
  app.bridge.handle(message ? std::string_view(message) : std::string_view(), Caller{uri ? uri : "", kMainWindowLabel},
                    app.source(), respond);
  g_free(message);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto& app = *static_cast<ShellApp*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  Navigation verdict = judge_navigation(uri ? uri : "", webkit_navigation_action_is_user_gesture(action));
  // The interface lives in one window: a new window of its own is never opened.
  if (verdict == Navigation::Allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == Navigation::OpenExternally) app.plugin_host.open_uri(uri).ok();
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  if (event != WEBKIT_LOAD_FINISHED || app.page_loaded_once) return;
  app.page_loaded_once = true;
  if (app.hooks && app.hooks->page_loaded) app.hooks->page_loaded(view, app.main_window);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  app.main_window = nullptr;
  app.view = nullptr;
}

std::string user_dir(const gchar* base) { return (std::filesystem::path(base) / kAppIdentifier / "webview").string(); }

WebKitWebContext* create_web_context(const std::filesystem::path& data_dir) {
  // Local storage lives with the rest of the user's data, so it survives
  // restarts and moves with the data folder.
  std::string data = (data_dir / "webview").string();
  std::string cache = user_dir(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(context, std::string(kAppScheme).c_str(), on_scheme_request, nullptr, nullptr);
  // Not registered as local: that makes WebKit refuse module scripts.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              std::string(kAppScheme).c_str());
  return context;
}

gboolean on_drawn_after_paint(GtkWidget* view, cairo_t*, gpointer data) {
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_drawn_after_paint), data);
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        run_after_first_paint(*static_cast<ShellApp*>(data));
        return G_SOURCE_REMOVE;
      },
      data, nullptr);
  return FALSE;
}

// The web process has painted the page's first content; once the window has
// drawn that frame, the waiting work runs at the first idle moment.
void on_page_painted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  if (!app.after_first_paint || !app.view || app.watching_first_frame) return;
  app.watching_first_frame = true;
  g_signal_connect_after(app.view, "draw", G_CALLBACK(on_drawn_after_paint), &app);
}

WebKitUserContentManager* create_content_manager(ShellApp& app) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, kBridgeWorld);
  g_signal_connect(content, "script-message-with-reply-received::nuvel", G_CALLBACK(on_script_message), &app);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kPaintedHandlerName, kBridgeWorld);
  g_signal_connect(content, "script-message-received::nuvelPainted", G_CALLBACK(on_page_painted), &app);

  WebKitUserScript* relay =
      webkit_user_script_new_for_world(kRelayScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_script_unref(relay);

  std::string page = page_script(os_information());
  WebKitUserScript* bridge = webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  if (app.hooks && !app.hooks->document_start_script.empty()) {
    WebKitUserScript* watch =
        webkit_user_script_new(app.hooks->document_start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, watch);
    webkit_user_script_unref(watch);
  }
  return content;
}

}  // namespace

void create_main_window(ShellApp& app) {
  WebKitWebContext* context = create_web_context(app.handle.data_dir);
  WebKitUserContentManager* content = create_content_manager(app);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Painted without GL compositing: for one small window of flat content the
  // GL path pays for itself nowhere, and through a software GL driver it
  // makes the first paint slower and the web process some 70 MB larger.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &app);

  GtkWidget* window = gtk_application_window_new(app.application);
  gtk_window_set_title(GTK_WINDOW(window), "Nuvel");
  gtk_window_set_default_size(GTK_WINDOW(window), 600, 760);
  GdkGeometry limits{};
  limits.min_width = 600;
  limits.min_height = 670;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), &app);

  app.main_window = GTK_WINDOW(window);
  app.view = view;
  webkit_web_view_load_uri(view, std::string(kStartUri).c_str());
}

}  // namespace nuvel::shell::gtk
