/*
 * Carries out the page's plugin calls: `call` picks the handler by name, the handler reads its
 * arguments, and the work goes to the platform host or to the picked files. Argument errors become
 * error answers before the host or a file is touched. Dialogs answer from a callback, the other
 * commands before `call` returns. The dialogs and the file commands share one scope: a file picked
 * in a dialog is admitted to it, and each later read or write checks the path there before the
 * store is reached.
 */
#include "shell/plugins.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "core/answer.h"
#include "core/args.h"
#include "core/sentences.h"
#include "files/files.h"
#include "shell/origin.h"

namespace nuvel::shell {
namespace {

Answer ok_null() { return {true, "null"}; }
Answer ok_value(const Json& value) { return {true, dump_compact(value)}; }
Answer fail(const std::string& text) { return error_answer(text); }

// Missing options, or options that are not an object, count as an empty object, so the readers
// below report a missing key where one is required. The result may point into `args`, which must
// outlive it; the empty object is static for the same reason.
const Json& options_of(const Json& args) {
  static const Json empty = Json::object();
  const Json* options = find_member(args, "options");
  return options && options->is_object() ? *options : empty;
}

// A member that must be a string when present; a missing member or null is absent.
Result<std::optional<std::string>> optional_string(const Json& object, const char* key, const std::string& name) {
  const Json* value = find_member(object, key);
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return Error(invalid_args_text(key, name, "expected a string"));
  return std::optional<std::string>(value->get<std::string>());
}

// Absent and null both count as missing, while an empty string is present and passes.
Result<std::string> required_string(const Json& object, const char* key, const std::string& name) {
  auto value = optional_string(object, key, name);
  if (!value) return value.error();
  if (!*value) return Error(invalid_args_text(key, name, "missing required key"));
  // The first star opens the Result, the second the optional inside it, both checked above.
  return std::move(**value);
}

// A missing or null list gives no filters. One malformed entry refuses the whole list, so a dialog
// never opens with part of its filters. An empty list of extensions is accepted.
Result<std::vector<FileFilter>> filters_of(const Json& options, const std::string& name) {
  std::vector<FileFilter> filters;
  const Json* list = find_member(options, "filters");
  if (!list || list->is_null()) return filters;
  if (!list->is_array()) return Error(invalid_args_text("filters", name, "expected a list"));
  for (const Json& item : *list) {
    auto label = required_string(item, "name", name);
    if (!label) return label.error();
    const Json* extensions = find_member(item, "extensions");
    if (!extensions || !extensions->is_array())
      return Error(invalid_args_text("extensions", name, "expected a list of texts"));
    FileFilter filter{*label, {}};
    for (const Json& ext : *extensions) {
      if (!ext.is_string()) return Error(invalid_args_text("extensions", name, "expected a list of texts"));
      filter.extensions.push_back(ext.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// Keeps three outcomes apart: a failure becomes an error answer, a cancelled dialog the value
// null, and a picked /tmp/a.json the JSON string "/tmp/a.json".
Answer path_answer(const Result<std::optional<std::string>>& picked) {
  if (!picked) return fail(picked.error().text());
  return *picked ? ok_value(Json(**picked)) : ok_null();
}

}  // namespace

std::string picked_file_failure_text(const char* sentence, std::string_view detail) {
  return Error::with_detail(sentence, std::string(detail)).text();
}

std::string picked_file_failure_text(const char* sentence, int error_number) {
  return picked_file_failure_text(sentence, std::strerror(error_number));
}

// A crash, a kill or a full disk midway leaves the file the user had under
// that name, not a cut one, and the file stays what it was to the system.
Result<void> DiskFiles::write_text(const std::string& path, std::string_view contents) {
  if (auto written = files::write_picked_file(path, contents); !written)
    return Error(picked_file_failure_text(kPickedFileNotWrittenText, written.error().text()));
  return success();
}

Result<std::string> DiskFiles::read_text(const std::string& path) {
  // Opened at its end, so that tellg gives the size; the seek back to 0 must come before the read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Error(picked_file_failure_text(kPickedFileNotReadText, errno));
  const std::streamoff size = in.tellg();
  in.seekg(0);
  if (size < 0 || !in) return Error(picked_file_failure_text(kPickedFileNotReadText, errno));
  // Read at once into a buffer of its final size: a backup runs to
  // megabytes, and every page of a fresh buffer faults on its first write.
  std::string text = take_answer_buffer(static_cast<std::size_t>(size) + kPickedTextSpare);
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), size);
  // A file that shrank after it was measured, say 100 bytes announced and 60 read, ends the read
  // without a system error, so EIO stands in for errno. Bytes added after the measuring are not
  // read.
  if (in.gcount() != size) return Error(picked_file_failure_text(kPickedFileNotReadText, in.bad() ? errno : EIO));
  return text;
}

Result<bool> DiskFiles::holds_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error(picked_file_failure_text(kPickedFileNotReadText, errno));
  char first;
  // One byte is enough to tell, so the size of the file does not matter.
  if (in.read(&first, 1)) return true;
  // An empty file also fails the read, but by reaching its end, which does not set bad(); it goes
  // on to answer false.
  if (in.bad()) return Error(picked_file_failure_text(kPickedFileNotReadText, errno));
  return false;
}

Result<void> ScopedFiles::write_text(const std::string& path, std::string_view contents) {
  // The scope is asked on each call and before the store, so a refused path never reaches the
  // disk.
  if (auto allowed = scope_.check(path); !allowed) return allowed;
  return store_.write_text(path, contents);
}

Result<std::string> ScopedFiles::read_text(const std::string& path) {
  if (auto allowed = scope_.check(path); !allowed) return allowed.error();
  return store_.read_text(path);
}

Result<bool> ScopedFiles::holds_text(const std::string& path) {
  if (auto allowed = scope_.check(path); !allowed) return allowed.error();
  return store_.holds_text(path);
}

std::string not_available_text(std::string_view name) {
  return std::string(name) + " is not available in this version of Nuvel";
}

// The name must begin with the plugin prefix, which is cut off unchecked: "plugin:dialog|save" is
// matched as "dialog|save". The full name is kept for the error texts. Each branch hands `respond`
// on or calls it once and returns, which a new branch must do too.
void Plugins::call(std::string_view call_name, const Json& args, Responder respond) {
  std::string name(call_name);
  std::string_view command = call_name.substr(context::kPluginPrefix.size());
  if (command == "dialog|open") return dialog_open(name, args, std::move(respond));
  if (command == "dialog|save") return dialog_save(name, args, std::move(respond));
  if (command == "fs|write_text_file") return respond(write_text_file(name, args));
  if (command == "fs|read_text_file") return respond(read_text_file(name, args));
  if (command == "notification|notify") return respond(notify(name, args));
  // Showing a notification needs no grant of the system on Linux desktops.
  if (command == "notification|is_permission_granted") return respond(ok_value(Json(true)));
  if (command == "notification|request_permission") return respond(ok_value(Json("granted")));
  if (command == "opener|open_url") return respond(open_url(name, args));
  if (command == "window|request_user_attention") return respond(request_user_attention(name, args));
  respond(fail(not_available_text(name)));
}

// A bad argument is answered at once and no dialog opens; otherwise the answer waits for the
// host's callback.
void Plugins::dialog_open(const std::string& name, const Json& args, Responder respond) {
  const Json& options = options_of(args);
  auto title = optional_string(options, "title", name);
  if (!title) return respond(fail(title.error().text()));
  auto start = optional_string(options, "defaultPath", name);
  if (!start) return respond(fail(start.error().text()));
  // Only the JSON value true asks for a folder; a missing member, false or the text "true" leads
  // to the file dialog.
  const Json* directory = find_member(options, "directory");
  if (directory && *directory == Json(true)) {
    // A picked folder names a place for the native side, not a file for the page.
    return host_.pick_folder(FolderRequest{*title, *start},
                             [respond](Result<std::optional<std::string>> picked) { respond(path_answer(picked)); });
  }
  // The interface opens one file at a time.
  const Json* multiple = find_member(options, "multiple");
  if (multiple && *multiple == Json(true)) return respond(fail(not_available_text(name + " (several files)")));
  auto filters = filters_of(options, name);
  if (!filters) return respond(fail(filters.error().text()));
  // The callback runs after this method has returned, so it holds its own copy of `respond` and a
  // pointer to the files, which must still exist when the user closes the dialog.
  ScopedFiles* files = &files_;
  host_.pick_file(OpenRequest{*title, *start, std::move(*filters)},
                  [respond, files](Result<std::optional<std::string>> picked) {
                    // Admitted before the answer goes out, as the page may ask to read the file as
                    // soon as it has the path. A failed or cancelled dialog admits nothing.
                    if (picked && *picked) files->admit(**picked);
                    respond(path_answer(picked));
                  });
}

// Differs from dialog_open in having no folder or several-files case: whatever is picked is one
// file, admitted before the page learns its path.
void Plugins::dialog_save(const std::string& name, const Json& args, Responder respond) {
  const Json& options = options_of(args);
  auto title = optional_string(options, "title", name);
  if (!title) return respond(fail(title.error().text()));
  auto start = optional_string(options, "defaultPath", name);
  if (!start) return respond(fail(start.error().text()));
  auto filters = filters_of(options, name);
  if (!filters) return respond(fail(filters.error().text()));
  ScopedFiles* files = &files_;
  host_.pick_save_path(SaveRequest{*title, *start, std::move(*filters)},
                       [respond, files](Result<std::optional<std::string>> picked) {
                         // The user's pick is what lets the page write and read that one file.
                         if (picked && *picked) files->admit(**picked);
                         respond(path_answer(picked));
                       });
}

Answer Plugins::write_text_file(const std::string& name, const Json& args) {
  auto path = required_string(args, "path", name);
  if (!path) return fail(path.error().text());
  // Empty contents are valid and are written as an empty text; only a missing or null member is
  // refused.
  auto contents = required_string(args, "contents", name);
  if (!contents) return fail(contents.error().text());
  if (auto written = files_.write_text(*path, *contents); !written) return fail(written.error().text());
  return ok_null();
}

Answer Plugins::read_text_file(const std::string& name, const Json& args) {
  auto path = required_string(args, "path", name);
  if (!path) return fail(path.error().text());
  auto text = files_.read_text(*path);
  if (!text) return fail(text.error().text());
  // The text goes back as one JSON string, with its quotes and line breaks escaped.
  return ok_value(Json(std::move(*text)));
}

Answer Plugins::notify(const std::string& name, const Json& args) {
  const Json& options = options_of(args);
  auto title = required_string(options, "title", name);
  if (!title) return fail(title.error().text());
  auto body = optional_string(options, "body", name);
  if (!body) return fail(body.error().text());
  // A missing or null body is shown as an empty one.
  if (auto shown = host_.show_notification(*title, body->value_or("")); !shown) return fail(shown.error().text());
  return ok_null();
}

Answer Plugins::open_url(const std::string& name, const Json& args) {
  auto url = required_string(args, "url", name);
  if (!url) return fail(url.error().text());
  auto with = optional_string(args, "with", name);
  if (!with) return fail(with.error().text());
  // Naming the program that opens the address would let the page start any program.
  if (*with) return fail(not_available_text(name + " with a chosen program"));
  // The same check that judge_navigation uses, so a link followed and a call from the page obey
  // one rule.
  if (auto allowed = context::check_open_url(*url); !allowed) return fail(allowed.error().text());
  if (auto opened = host_.open_uri(*url); !opened) return fail(opened.error().text());
  return ok_null();
}

// An absent label means window `main`, the only one accepted. A missing or null value withdraws
// the request. Both known types make it, and the host is not told which: {"type":"Critical"} and
// {"type":"Informational"} each arrive as true.
Answer Plugins::request_user_attention(const std::string& name, const Json& args) {
  auto label = optional_string(args, "label", name);
  if (!label) return fail(label.error().text());
  if (*label && **label != kMainWindowLabel) return fail("window not found: " + **label);
  const Json* value = find_member(args, "value");
  bool wanted = false;
  if (value && !value->is_null()) {
    auto type = required_string(*value, "type", name);
    if (!type) return fail(type.error().text());
    if (*type != "Critical" && *type != "Informational")
      return fail(invalid_args_text("value", name, "unknown attention type " + *type));
    wanted = true;
  }
  if (auto asked = host_.request_attention(wanted); !asked) return fail(asked.error().text());
  return ok_null();
}

}  // namespace nuvel::shell
