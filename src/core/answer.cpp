#include "core/answer.h"

namespace nuvel {

std::string answer_line(const Answer& answer) {
  std::string line;
  line.reserve(answer.json.size() + 8);
  line += answer.ok ? "{\"ok\":" : "{\"err\":";
  line += answer.json;
  line += '}';
  return line;
}

}  // namespace nuvel
