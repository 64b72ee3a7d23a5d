#include "TextArea.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString CharacterName(QChar c) {
    const QString code = QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("'%1' (U+%2)").arg(c).arg(code);
}

void InsertAtEnd(QPlainTextEdit& area, const QString& text) {
    if (text.isEmpty()) return;
    QTextCursor cursor(area.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

bool LastLineIsOpen(const QPlainTextEdit& area) {
    return !area.document()->lastBlock().text().isEmpty();
}

QString LinesAsAreaText(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += line;
        joined += '\n';
    }
    return BytesToAreaText(joined);
}

}  // namespace

std::string AreaBytes(const QPlainTextEdit& area, const QString& areaName, const QString& verb) {
    std::string bytes;
    const QTextDocument* document = area.document();
    bytes.reserve(static_cast<std::size_t>(document->characterCount()) + document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin()) bytes += "\r\n";
        // QTextBlock::text() keeps every character as typed; the document's
        // plain text would turn U+00A0 into a blank.
        const QString line = block.text();
        for (QChar c : line) {
            if (c.unicode() > 0xFF) {
                const QString message =
                    QStringLiteral("Line %1 of the %2 holds a character that cannot be %3: %4")
                        .arg(block.blockNumber() + 1)
                        .arg(areaName, verb, CharacterName(c));
                throw UnsavableText(message.toStdString());
            }
            bytes += static_cast<char>(c.unicode());
        }
    }
    return bytes;
}

QString BytesToAreaText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            text += QLatin1Char('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text += QChar(static_cast<unsigned char>(c));
        }
    }
    return text;
}

void SetAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines) {
    area.setPlainText(LinesAsAreaText(lines));
}

void AppendAreaLines(QPlainTextEdit& area, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QString text = LinesAsAreaText(lines);
    if (LastLineIsOpen(area)) text.prepend(QLatin1Char('\n'));
    InsertAtEnd(area, text);
}

void ChunkAppender::Append(std::string_view chunk) {
    if (chunk.empty()) return;
    if (m_lastWasCr && chunk.front() == '\n') chunk.remove_prefix(1);
    m_lastWasCr = !chunk.empty() && chunk.back() == '\r';
    InsertAtEnd(m_area, BytesToAreaText(chunk));
    QScrollBar* bar = m_area.verticalScrollBar();
    bar->setValue(bar->maximum());
}
