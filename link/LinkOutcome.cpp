/*
 * Turns the outcome of a finished receive or transmission into the severity, headline and detail
 * shown to the operator, and words the progress lines while one runs. LinkReportOf picks the
 * receive or the send report by direction; each switches on how the link ended, then appends
 * further paragraphs to the detail. The text helpers return an empty string when they have nothing
 * to say, and AddParagraph skips those, so the callers need no checks of their own. Severity
 * starts at Information and is only ever raised.
 */
#include "LinkOutcome.h"

#include "SerialPort.h"

namespace {

// Only exactly 1 takes the singular, so 0 gives "0 bytes". The two phrases may carry a verb, which
// then agrees with the number: "1 NUL byte was", "2 NUL bytes were".
std::string Count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Bytes(std::uint64_t n) { return Count(n, "byte", "bytes"); }

std::string OpenFailureText(const LinkOutcome& outcome) {
    // A known holder explains the failure by itself: reason and advice are then left out even when
    // they are set.
    if (!outcome.holder.empty())
        return "Port " + PortLabel(outcome.portName) + " is in use by " + outcome.holder;
    std::string text = "Cannot open port " + PortLabel(outcome.portName);
    if (!outcome.reason.empty()) text += ": " + outcome.reason;
    if (!outcome.advice.empty()) text += "\n" + outcome.advice;
    return text;
}

std::string NulText(const LinkOutcome& outcome) {
    if (outcome.nulBytesDropped == 0) return {};
    return Count(outcome.nulBytesDropped, "NUL byte was", "NUL bytes were") +
           " left out of the dump.";
}

// What the port counted, with what to check; empty when it counted nothing.
std::string LineErrorText(const SerialLineErrors& errors) {
    std::string text;
    // Joins with a single line break, so several kinds of error stay one paragraph of the detail;
    // AddParagraph sets paragraphs apart with a blank line.
    auto add = [&](const std::string& line) {
        if (!text.empty()) text += "\n";
        text += line;
    };
    if (errors.Framing != 0)
        add(Count(errors.Framing, "byte arrived with a framing error",
                  "bytes arrived with framing errors") +
            ": check the baud rate, data bits and parity.");
    if (errors.Parity != 0)
        add(Count(errors.Parity, "byte arrived with a parity error",
                  "bytes arrived with parity errors") +
            ": check the parity and data bits.");
    // Counted as occurrences, not as bytes like the two above: 1 reads "once", 3 reads "3 times".
    if (errors.Overrun != 0)
        add("The port lost bytes " +
            (errors.Overrun == 1 ? std::string("once")
                                 : std::to_string(errors.Overrun) + " times") +
            " as they came too fast (overrun): choose RTS/CTS flow control or a lower baud "
            "rate.");
    if (errors.Breaks != 0)
        add(Count(errors.Breaks, "break", "breaks") +
            " came on the line: check the cable and the baud rate.");
    return text;
}

// What the port did not take of the line chosen, and its own parity where
// the line was left at it and has one; empty when there is nothing to say.
std::string LineCheckText(const LineCheck& check) {
    std::string text;
    if (!check.notTaken.empty())
        text = "The port did not take " + check.notTaken + ": the line may be read wrong.";
    // Parity as the port has it may be what another program left: a line
    // without parity is what the choice is for, one with parity is news.
    if (!check.portParity.empty() && check.portParity != "none") {
        if (!text.empty()) text += "\n";
        text +=
            "The line ran " + check.line + ": " + check.portParity + " parity, as the port had it.";
    }
    return text;
}

// The blank line goes in only between two texts, so a detail that starts out empty does not open
// with one.
void AddParagraph(std::string& text, const std::string& paragraph) {
    if (paragraph.empty()) return;
    if (!text.empty()) text += "\n\n";
    text += paragraph;
}

LinkReport ReceiveReport(const LinkOutcome& outcome) {
    LinkReport report;
    report.headline = kPortAvailable;
    switch (outcome.end) {
        case LinkEnd::NotAvailable:
            report.severity = LinkSeverity::Warning;
            report.headline = kPortNotAvailable;
            report.detail = OpenFailureText(outcome);
            // Leaves before the line check and the counters, which describe a port that opened.
            return report;
        case LinkEnd::Completed:
            break;
        case LinkEnd::Cancelled:
            report.severity = LinkSeverity::Warning;
            report.detail = "The receive was cancelled after " + Bytes(outcome.bytes) + ".";
            break;
        case LinkEnd::Broke:
            report.severity = LinkSeverity::Warning;
            report.detail = "The link on " + PortLabel(outcome.portName) + " broke off after " +
                            Bytes(outcome.bytes) + ": " + outcome.reason + ".";
            break;
    }
    // Only choices not taken raise the severity here; a parity the port already had is reported
    // but stays a notice.
    if (!outcome.line.notTaken.empty()) report.severity = LinkSeverity::Warning;
    AddParagraph(report.detail, LineCheckText(outcome.line));
    const std::string lineErrors = LineErrorText(outcome.lineErrors);
    if (!lineErrors.empty()) report.severity = LinkSeverity::Warning;
    AddParagraph(report.detail, lineErrors);
    // Dropped NUL bytes are mentioned without touching the severity.
    AddParagraph(report.detail, NulText(outcome));
    return report;
}

LinkReport SendReport(const LinkOutcome& outcome) {
    LinkReport report;
    // The noun follows the total, not the part sent: 120 of a 574-byte frame gives "120 of 574
    // bytes".
    const std::string sent = std::to_string(outcome.bytes) + " of " + Bytes(outcome.frameSize);
    switch (outcome.end) {
        case LinkEnd::NotAvailable:
            report.severity = LinkSeverity::Warning;
            report.headline = kPortNotAvailable;
            report.detail = OpenFailureText(outcome);
            break;
        case LinkEnd::Completed:
            report.headline =
                "Sent " + Bytes(outcome.bytes) + ", " + Count(outcome.records, "record", "records");
            break;
        // Here and for a broken link the headline stays empty, so the report's text begins with
        // the detail.
        case LinkEnd::Cancelled:
            report.severity = LinkSeverity::Warning;
            report.detail = "The transmission to " + PortLabel(outcome.portName) +
                            " was cancelled after " + sent + ".";
            break;
        case LinkEnd::Broke:
            // The instrument holds part of an upload: an error, not a notice.
            report.severity = LinkSeverity::Error;
            report.detail = "The transmission to " + PortLabel(outcome.portName) +
                            " broke off after " + sent + ": " + outcome.reason + ".";
            break;
    }
    // Raises a notice only: without the severity test, the Error of a broken transmission would
    // drop to Warning.
    if (!outcome.line.notTaken.empty() && report.severity == LinkSeverity::Information)
        report.severity = LinkSeverity::Warning;
    AddParagraph(report.detail, LineCheckText(outcome.line));
    return report;
}

}  // namespace

std::string LinkReport::Text() const {
    std::string text = headline;
    AddParagraph(text, detail);
    return text;
}

LinkReport LinkReportOf(const LinkOutcome& outcome) {
    return outcome.direction == LinkDirection::Receive ? ReceiveReport(outcome)
                                                       : SendReport(outcome);
}

std::string PortLabel(const std::string& portName) {
    std::string label = "\"" + portName + "\"";
    // An empty name is not looked up; it equals itself below, so the label is just the empty
    // quotes.
    const std::string device = portName.empty() ? portName : SerialDevicePath(portName);
    if (device != portName) label += " (" + device + ")";
    return label;
}

std::string ReceiveProgressText(const std::string& portName, std::uint64_t bytesSoFar) {
    if (bytesSoFar == 0) return "Waiting for the instrument on " + PortLabel(portName);
    return "Receiving from " + PortLabel(portName) + ": " + Bytes(bytesSoFar);
}

// Has no waiting text as the receive has: before the first byte it reads "0 of 574 bytes".
std::string SendProgressText(const std::string& portName, std::uint64_t sent, std::uint64_t total) {
    return "Sending to " + PortLabel(portName) + ": " + std::to_string(sent) + " of " +
           Bytes(total);
}
