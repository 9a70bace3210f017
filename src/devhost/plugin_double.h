#pragma once
// Test double of the desktop shell's plugins for the dev host: it records
// every plugin call and answers what a test set up beforehand. Files "written"
// through it stay in memory; nothing touches the disk, a dialog, a
// notification daemon or a browser.
#include <map>
#include <mutex>
#include <string>

#include "core/answer.h"
#include "core/json.h"

namespace nuvel::devhost {

class PluginDouble {
 public:
  // `answers` maps a full call name ("plugin:dialog|save") to {"ok": VALUE}
  // or {"err": TEXT}. Replaces the earlier answers and forgets the recorded
  // calls. False when `answers` has another shape.
  bool set_answers(const Json& answers);

  // Every call since the last set_answers, oldest first: [{"name", "args"}].
  Json calls() const;

  // Answers one call.
  Answer call(const std::string& name, const Json& args);

 private:
  Answer default_answer(const std::string& name, const Json& args);

  mutable std::mutex mutex_;
  Json answers_ = Json::object();
  Json calls_ = Json::array();
  std::map<std::string, std::string> files_;
};

}  // namespace nuvel::devhost
