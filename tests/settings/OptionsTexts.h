#pragma once
// Options texts for the tests: a store over a text, and a whole text made of
// the elements under "Options" with the writer's header and footer.

#include <memory>
#include <string>
#include <string_view>

#include "base/MemoryStream.h"
#include "settings/XmlIni.h"

namespace quillo {

inline InterfacePtr<IXmlIni> StoreOver(std::string_view text) {
  return InterfacePtr<IXmlIni>(new XmlIni(std::make_shared<TMemoryStream>(text)));
}

inline std::string OptionsText(const std::string& elements) {
  return "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n  <Options>\r\n" +
         elements + "  </Options>\r\n";
}

}  // namespace quillo
