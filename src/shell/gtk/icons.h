#pragma once
// The application's window icons, built into the executable from icons/.
#include <cstddef>
#include <vector>

namespace nuvel::shell::gtk {

struct EmbeddedIcon {
  const unsigned char* bytes;  // a PNG file
  std::size_t size;
};

// Smallest first; empty when the build found no icon.
std::vector<EmbeddedIcon> embedded_icons();

}  // namespace nuvel::shell::gtk
