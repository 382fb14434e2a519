#pragma once
// The one place where file bytes become text and back. Profile files are Windows-1252;
// every byte maps to one character and back, so a value read and written again keeps its bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace brisca {

QString AnsiToText(QByteArrayView bytes);
// False (and `out` unspecified) when `text` holds a character Windows-1252 cannot store.
bool TextToAnsi(QStringView text, QByteArray &out);
// The same into `out`, which has room for text.size() bytes.
bool TextToAnsi(QStringView text, char *out);

} // namespace brisca
