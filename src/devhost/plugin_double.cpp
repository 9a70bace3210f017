/*
 * Records each plugin call, then answers it from the set a test supplied or, when that set lacks
 * the name, from built-in defaults. The defaults share an in-memory file map, so a text written by
 * one call can be read by a later one. One mutex covers answers, calls and files, as each public
 * method takes it.
 */
#include "plugin_double.h"

namespace nuvel::devhost {

namespace {

Answer ok(const Json& value) { return {true, dump_compact(value)}; }
Answer err(const std::string& text) { return error_answer(text); }

// The size test refuses {"ok": 1, "err": "x"}. An ok may hold any value, an err only a string.
bool is_answer(const Json& a) {
  return a.is_object() && a.size() == 1 && (a.contains("ok") || (a.contains("err") && a["err"].is_string()));
}

// The pointer reaches into `args` and is valid only as long as that value lives unchanged.
const std::string* text_arg(const Json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_string()) return nullptr;
  return args[key].get_ptr<const std::string*>();
}

}  // namespace

bool PluginDouble::set_answers(const Json& answers) {
  if (!answers.is_object()) return false;
  for (const auto& [name, answer] : answers.items())
    if (!is_answer(answer)) return false;
  // The whole set is checked before this point, so a refused one leaves the earlier answers and
  // calls as they were. Files are kept across sets.
  std::lock_guard<std::mutex> hold(mutex_);
  answers_ = answers;
  calls_ = Json::array();
  return true;
}

Json PluginDouble::calls() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return calls_;
}

Answer PluginDouble::call(const std::string& name, const Json& args) {
  std::lock_guard<std::mutex> hold(mutex_);
  calls_.push_back(Json{{"name", name}, {"args", args}});
  auto set = answers_.find(name);
  // Runs with the mutex held, so default_answer uses files_ without locking; locking again there
  // would deadlock.
  if (set == answers_.end()) return default_answer(name, args);
  if (set->contains("ok")) return ok(set->at("ok"));
  return err(set->at("err").get<std::string>());
}

// What the desktop shell would answer when the user cancels every dialog and
// grants notifications.
Answer PluginDouble::default_answer(const std::string& name, const Json& args) {
  if (name == "plugin:dialog|open" || name == "plugin:dialog|save") return ok(nullptr);
  if (name == "plugin:fs|write_text_file") {
    const std::string* path = text_arg(args, "path");
    const std::string* contents = text_arg(args, "contents");
    if (!path || !contents) return err("invalid args for command write_text_file: expected `path` and `contents`");
    files_[*path] = *contents;
    return ok(nullptr);
  }
  if (name == "plugin:fs|read_text_file") {
    const std::string* path = text_arg(args, "path");
    if (!path) return err("invalid args for command read_text_file: expected `path`");
    auto it = files_.find(*path);
    if (it == files_.end()) return err("forbidden path: " + *path);
    return ok(it->second);
  }
  if (name == "plugin:notification|is_permission_granted") return ok(true);
  if (name == "plugin:notification|request_permission") return ok("granted");
  if (name == "plugin:notification|notify" || name == "plugin:opener|open_url" ||
      name == "plugin:window|request_user_attention")
    return ok(nullptr);
  return err(name + " is not available in this version of Nuvel");
}

}  // namespace nuvel::devhost
