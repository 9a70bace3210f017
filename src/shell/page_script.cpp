/*
 * Builds the script a page runs first by putting the system's facts, as JSON, into a fixed text.
 * In that text a call gets a number, its promise's two functions are kept under it in `pending`,
 * and a "nuvel:call" event carries the call out. A "nuvel:answer" event brings back the number, a
 * colon and the answer text, and settles the promise kept under that number. The Notification
 * class and the permission query go through the same `invoke`, so the listener and the map must be
 * set up before them.
 */
#include "shell/page_script.h"

#include <sys/utsname.h>

namespace nuvel::shell {
namespace {

// __OS__ is replaced by the JSON of the os object.
constexpr const char* kScript =
    R"JS(// Nuvel desktop page bridge (Linux). The page's call interface, read by ui/base/invoke.ts:
//
// window.__NUVEL_BRIDGE__   read-only property, frozen object:
//   invoke(name: string, args?: object): Promise<unknown>
//     name   one of the program's commands ("add_task", "get_setting", ...) or a plugin
//            command "plugin:" + plugin + "|" + command ("plugin:dialog|save").
//     args   one JSON object (undefined sends {}).
//     Resolves with the answer's JSON value (null when the command answers nothing).
//     Rejects with the error value: always a string holding the exact error text, e.g.
//     "command no_such not found", "Command plugin:window|close not allowed by ACL".
//   plugin(name: string, args?: object): Promise<unknown>
//     The same as invoke("plugin:" + name, args): plugin("opener|open_url", {url}).
//   os: frozen { platform: "linux", os_type: "linux", family: "unix", arch, version, eol: "\n", exe_extension: "" }
//
// Plugin commands carried, with their arguments and answers:
//   dialog|open            {options: {directory: true, title?, defaultPath?}}  -> folder path | null
//   dialog|save            {options: {defaultPath?, title?, filters?: [{name, extensions: ["json"]}]}}
//                          -> file path | null; the picked file may then be written and read:
//   fs|write_text_file     {path, contents: string}  -> null        (UTF-8 text)
//   fs|read_text_file      {path}                    -> string      (the file as text)
//   notification|notify    {options: {title, body?}} -> null
//   notification|is_permission_granted -> true;  notification|request_permission -> "granted"
//   opener|open_url        {url}                     -> null        (mailto:, tel:, http://, https://)
//   window|request_user_attention {label?: "main", value: {type: "Critical" | "Informational"} | null} -> null
// Every other granted name is refused with "<name> is not available in this version of Nuvel".
//
// window.Notification is replaced: new Notification(title, {body}) shows a system
// notification; Notification.permission and Notification.requestPermission() as in browsers.
(() => {
  'use strict';
  const doc = document;
  const dispatch = doc.dispatchEvent.bind(doc);
  const listen = doc.addEventListener.bind(doc);
  const Custom = CustomEvent;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const pending = new Map();
  let nextId = 1;

  // An answer's detail is the call's id, a colon and the shell's answer text
  // as it came, so a long answer (a list, an export) is parsed once, never
  // escaped into another JSON text and parsed again.
  listen('nuvel:answer', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const colon = detail.indexOf(':');
    if (colon < 1) return;
    const id = Number(detail.slice(0, colon));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let answer;
    try { answer = parse(detail.slice(colon + 1)); } catch { answer = { err: 'invalid answer from the shell' }; }
    if (answer && Object.prototype.hasOwnProperty.call(answer, 'ok')) call.resolve(answer.ok);
    else call.reject(answer ? answer.err : 'invalid answer from the shell');
  });

  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      // The id comes first, where the relay reads it without parsing the call.
      let detail;
      try {
        detail = stringify({ id, name: String(name), args: args === undefined ? {} : args });
      } catch (e) {
        reject(String(e && e.message ? e.message : e));
        return;
      }
      pending.set(id, { resolve, reject });
      dispatch(new Custom('nuvel:call', { detail }));
    });
  }

  const bridge = Object.freeze({
    invoke,
    plugin: (name, args) => invoke('plugin:' + name, args),
    os: Object.freeze(__OS__),
  });
  Object.defineProperty(window, '__NUVEL_BRIDGE__', { value: bridge, enumerable: false, writable: false, configurable: false });

  let permission = 'default';
  class Notification extends EventTarget {
    constructor(title, options) {
      super();
      const opts = options || {};
      this.title = String(title);
      this.body = opts.body == null ? '' : String(opts.body);
      this.onclick = null;
      this.onshow = null;
      this.onerror = null;
      this.onclose = null;
      invoke('plugin:notification|notify', { options: { title: this.title, body: this.body } }).catch(() => {});
    }
    close() {}
    static get permission() { return permission; }
    static requestPermission(callback) {
      return invoke('plugin:notification|request_permission').then((state) => {
        permission = state;
        if (typeof callback === 'function') callback(state);
        return state;
      });
    }
  }
  Object.defineProperty(window, 'Notification', { value: Notification, enumerable: false, writable: true, configurable: true });
  invoke('plugin:notification|is_permission_granted').then((granted) => {
    if (granted !== null) permission = granted ? 'granted' : 'denied';
  }, () => {});
})();
)JS";

}  // namespace

Json os_information() {
  // Each key the page may read is set here, with "unknown" for the two that depend on the machine,
  // so the object keeps its shape even when uname fails.
  Json os = {{"platform", "linux"}, {"os_type", "linux"}, {"family", "unix"},    {"eol", "\n"},
             {"exe_extension", ""}, {"arch", "unknown"},  {"version", "unknown"}};
  struct utsname names {};
  if (uname(&names) == 0) {
    // The hardware name as the kernel gives it, such as "x86_64".
    os["arch"] = names.machine;
    // The kernel's release, not the version of the distribution.
    os["version"] = names.release;
  }
  return os;
}

// The script takes dispatchEvent, CustomEvent and the JSON functions into constants as it starts,
// so page code that replaces them later does not change how calls travel. The bridge and its `os`
// are frozen separately, because Object.freeze does not reach into nested objects.
std::string page_script(const Json& os) {
  // In the script a call enters `pending` before its event is dispatched, since listeners run
  // inside dispatchEvent and an answer may arrive before it returns. The entry is deleted when the
  // answer comes, so a second answer with the same number is ignored. The detail 7:{"ok":null}
  // resolves call 7 with null; an answer without an "ok" member rejects with its "err".
  std::string script = kScript;
  const std::string marker = "__OS__";
  // With {"arch":"x86_64"} the line becomes Object.freeze({"arch":"x86_64"}), as JSON text serves
  // there as a JavaScript expression. The marker must stay in the script, or replace throws
  // std::out_of_range, and no mention of it may be added further up, or find would stop at that
  // one.
  script.replace(script.find(marker), marker.size(), dump_compact(os));
  return script;
}

}  // namespace nuvel::shell
