/*
 * Resolves each platform step by looking up its call name in the answers a test set. plain_step
 * turns the result into success or an error, and pick hands it to a dialog's callback; with no
 * answer set, these mean success and a cancelled dialog, while texts come from files_. The
 * overriding methods record nothing themselves: calls_ grows only through record, which the caller
 * must invoke. One mutex guards answers, calls and files, and it is not recursive, so no method
 * may call answer_for while holding it.
 */
#include "recording_host.h"

#include <cerrno>

#include "core/sentences.h"

namespace nuvel::devhost {
namespace {

enum class Yields { Path, Text, Nothing };

struct Step {
  std::string_view name;
  Yields yields;
};

// The calls whose outcome rests with the platform, and what each yields.
constexpr Step kSteps[] = {
    {"plugin:dialog|open", Yields::Path},
    {"plugin:dialog|save", Yields::Path},
    {"plugin:fs|read_text_file", Yields::Text},
    {"plugin:fs|write_text_file", Yields::Nothing},
    {"plugin:notification|notify", Yields::Nothing},
    {"plugin:opener|open_url", Yields::Nothing},
    {"plugin:window|request_user_attention", Yields::Nothing},
};

// Checking the type here is what lets pick and read_text later call get<std::string>() on an ok
// value without testing it: a number for a dialog is refused when the set arrives, not when the
// dialog opens.
bool fits(const Json& value, Yields yields) {
  switch (yields) {
    case Yields::Path: return value.is_string() || value.is_null();
    case Yields::Text: return value.is_string();
    case Yields::Nothing: return value.is_null();
  }
  return false;
}

bool is_answer(const std::string& name, const Json& answer) {
  if (!answer.is_object() || answer.size() != 1) return false;
  if (answer.contains("err")) return answer["err"].is_string();
  if (!answer.contains("ok")) return false;
  for (const Step& step : kSteps)
    if (step.name == name) return fits(answer["ok"], step.yields);
  return false;
}

}  // namespace

std::string answers_shape_text() {
  std::string names;
  // Built from kSteps, so a step added to the table shows up in this text too. The first name gets
  // no separator.
  for (const Step& step : kSteps) names += (names.empty() ? "" : ", ") + std::string(step.name);
  return "expected {\"plugin:NAME|COMMAND\": {\"ok\": VALUE} or {\"err\": TEXT}, ...} for any of " + names;
}

bool RecordingHost::set_answers(const Json& answers) {
  if (!answers.is_object()) return false;
  for (const auto& [name, answer] : answers.items())
    if (!is_answer(name, answer)) return false;
  // Taken only after every entry has passed, so a refused set changes nothing. Files written
  // earlier outlive a new set.
  std::lock_guard hold(mutex_);
  answers_ = answers;
  calls_ = Json::array();
  return true;
}

void RecordingHost::record(const std::string& name, const Json& args) {
  std::lock_guard hold(mutex_);
  calls_.push_back(Json{{"name", name}, {"args", args}});
}

Json RecordingHost::calls() const {
  std::lock_guard hold(mutex_);
  return calls_;
}

Json RecordingHost::answer_for(std::string_view name) const {
  std::lock_guard hold(mutex_);
  auto set = answers_.find(std::string(name));
  // Null can only mean that nothing is set, since each accepted answer is an object with one key.
  return set == answers_.end() ? Json() : *set;
}

Result<void> RecordingHost::plain_step(std::string_view name) const {
  Json answer = answer_for(name);
  // Asking a null value for a key gives false, so a step with no answer set succeeds just as one
  // set to {"ok": null} does.
  if (answer.contains("err")) return Error(answer.at("err").get<std::string>());
  return success();
}

// `done` runs once, before this returns, with one of three outcomes: an error, a path, or an empty
// optional for a cancelled dialog.
void RecordingHost::pick(std::string_view name, shell::PathAnswer done) const {
  Json answer = answer_for(name);
  if (answer.is_null()) return done(std::optional<std::string>());
  if (answer.contains("err")) return done(Error(answer.at("err").get<std::string>()));
  const Json& path = answer.at("ok");
  done(path.is_null() ? std::optional<std::string>() : std::optional<std::string>(path.get<std::string>()));
}

void RecordingHost::pick_folder(const shell::FolderRequest&, shell::PathAnswer done) {
  // Folder and file dialogs share this name, so one set answer decides both.
  pick("plugin:dialog|open", std::move(done));
}

void RecordingHost::pick_save_path(const shell::SaveRequest&, shell::PathAnswer done) {
  pick("plugin:dialog|save", std::move(done));
}

void RecordingHost::pick_file(const shell::OpenRequest&, shell::PathAnswer done) {
  pick("plugin:dialog|open", std::move(done));
}

Result<void> RecordingHost::show_notification(const std::string&, const std::string&) {
  return plain_step("plugin:notification|notify");
}

Result<void> RecordingHost::open_uri(const std::string&) { return plain_step("plugin:opener|open_url"); }

Result<void> RecordingHost::request_attention(bool) { return plain_step("plugin:window|request_user_attention"); }

Result<void> RecordingHost::write_text(const std::string& path, std::string_view contents) {
  // A set error returns before anything is stored, so an earlier text under that path survives.
  // The lock comes after this step because answer_for takes the same mutex.
  if (auto written = plain_step("plugin:fs|write_text_file"); !written) return written;
  std::lock_guard hold(mutex_);
  files_[path] = std::string(contents);
  return success();
}

// A picked file that was never written reads as a missing file on disk does.
Result<std::string> RecordingHost::read_text(const std::string& path) {
  std::string text;
  // A set answer wins over the stored files and applies to whatever path is asked for. Without
  // one, the text last written under exactly this path is returned.
  if (Json answer = answer_for("plugin:fs|read_text_file"); !answer.is_null()) {
    if (answer.contains("err")) return Error(answer.at("err").get<std::string>());
    text = answer.at("ok").get<std::string>();
  } else {
    std::lock_guard hold(mutex_);
    auto file = files_.find(path);
    if (file == files_.end()) return Error(shell::picked_file_failure_text(kPickedFileNotReadText, ENOENT));
    text = file->second;
  }
  // Only the capacity grows; the length and content stay the same.
  text.reserve(text.size() + kPickedTextSpare);
  return text;
}

// Goes through read_text, so a set answer counts here too: {"ok": ""} gives false, and a path
// never written gives an error, not false.
Result<bool> RecordingHost::holds_text(const std::string& path) {
  auto text = read_text(path);
  if (!text) return text.error();
  return !text->empty();
}

}  // namespace nuvel::devhost
