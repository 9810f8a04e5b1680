// The one place where the table's bytes become the characters on screen, and typed characters bytes.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "vocab/TxtTable.h"

namespace ui {

using vocab::TEncoding;

// Windows-1252 shows every byte as one character; its five unassigned bytes show as their C1 control
// characters, so no byte is lost or mistaken for another.
QString DecodeText(std::string_view bytes, TEncoding encoding);

// Nothing when the text holds a character the encoding cannot hold: such an answer can never match.
std::optional<std::string> EncodeText(const QString& text, TEncoding encoding);

}  // namespace ui
