#pragma once
// The link panel's text areas hold 8-bit text: each character is one byte
// (Latin-1 both ways), so received bytes come back out unchanged. A text area
// keeps paragraphs, not line breaks; its whole text is its lines joined by
// CR LF, so a text that ends with a line break shows an empty last line, and
// "a\r\nb\r\n" gives back "a\r\nb\r\n". A lone CR or LF that arrives becomes a
// line break like CR LF and is given back as CR LF.

#include <QString>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;

// A text area holds a character without an 8-bit code (typed or pasted).
// what() is the operator's message, in UTF-8, naming the area and the line.
class UnsavableText : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The area's whole text as bytes. `areaName` ("received lines") and `verb`
// ("saved", "sent") go into the message of UnsavableText, thrown at the
// first line holding a character above U+00FF.
std::string AreaBytes(const QPlainTextEdit& area, const QString& areaName, const QString& verb);

// Replaces the area's text by `lines`, each followed by CR LF.
void SetAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines);

// Adds `lines` as new last lines, each followed by CR LF; a last line that the
// area holds without a line break is ended first.
void AppendAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines);

// Bytes as area text: Latin-1, with CR LF, CR and LF each one paragraph break.
QString BytesToAreaText(std::string_view bytes);

// Appends received chunks at the very end of an area, whatever the caret, with
// nothing added between them. A CR that ends one chunk and an LF that starts
// the next are one line break.
class ChunkAppender {
  public:
    explicit ChunkAppender(QPlainTextEdit& area) : m_area(area) {}
    void Append(std::string_view chunk);

  private:
    QPlainTextEdit& m_area;
    bool m_lastWasCr = false;
};
