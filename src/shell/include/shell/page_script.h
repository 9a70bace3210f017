#pragma once
// The script every page of window `main` gets before its own scripts run: the
// page's call interface, the operating-system information and the page's
// notification object. It talks to the platform's relay through document
// events, so it needs no privileged object in the page.
#include <string>

#include "core/json.h"

namespace nuvel::shell {

// The document events between the page script and the platform relay carry
// a JSON text in `detail`: "nuvel:call" {"id":N,"name":NAME,"args":{...}} and
// "nuvel:answer" {"id":N,"answer":"{\"ok\":...}"}.

// The values published as the read-only `os` object.
Json os_information();

std::string page_script(const Json& os);

}  // namespace nuvel::shell
