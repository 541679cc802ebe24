/*
 * Turns the simulator's command line into a CliOptions, applies it to the HART line, and writes
 * the help text and the trace lines. ParseCommandLine walks the arguments and hands device and
 * fault values to small parsers that return false on bad text; it adds the message itself and then
 * checks rules that span several options. ApplyOptions takes the finished options, adds the
 * devices first and then sets faults and timers on them, so it is meant to run once after a
 * successful parse. HelpText and DescribeFrame only build strings.
 */
#include "sim/SimCli.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace sim {

namespace {

// The whole text has to be one number within the limits: an empty string, "+5", "5 " and "5x" are
// all refused. The result is stored only on success, so a caller's default survives a failed
// parse.
bool ParseInt(std::string_view text, int low, int high, int& out)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

// from_chars, not stod: a comma locale in the C library would refuse "0.5".
bool ParseSeconds(std::string_view text, int& ms)
{
    double s = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), s);
    // The finite check is needed because from_chars also reads "inf" and "nan". The upper limit of
    // 1e6 seconds gives at most 1e9 milliseconds, which still fits a 32-bit int.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(s) || s < 0 || s > 1e6)
        return false;
    // Rounds to the nearest millisecond: "0.5" gives 500, and "0.0004" gives 0.
    ms = static_cast<int>(std::lround(s * 1000));
    return true;
}

// "ADDR:REST" -> address and rest; without a colon the address is -1.
bool SplitAddress(std::string_view value, int& address, std::string_view& rest)
{
    // "5:20" gives address 5 and rest "20"; a plain "20" gives address -1 and rest "20". The rest
    // is not checked here, and ":20" fails because the address before the colon is empty.
    const auto colon = value.find(':');
    address = -1;
    rest = value;
    if (colon == std::string_view::npos)
        return true;
    rest = value.substr(colon + 1);
    return ParseInt(value.substr(0, colon), 0, 63, address);
}

bool ParseDevice(std::string_view spec, DeviceConfig& config)
{
    const auto at = spec.find('@');
    if (at == std::string_view::npos)
        return false;
    const auto kind = DeviceKindFromName(spec.substr(0, at));
    int address = 0;
    // Both halves must be good before config is touched. An address above 63 or a kind name
    // without a row is refused.
    if (!kind || !ParseInt(spec.substr(at + 1), 0, 63, address))
        return false;
    config.kind = *kind;
    config.pollingAddress = static_cast<uint8_t>(address);
    return true;
}

// TO:FROM:MS[-MS2] then, in any order, len=BYTES, cmd=CMD, for=SECONDS,
// after=SECONDS, beside, burst, form=FORM, behind=MS. A period of 0 only
// with behind.
bool ParseStrayForm(std::string_view value, StrayForm& out)
{
    static constexpr std::pair<std::string_view, StrayForm> kForms[] = {
        { "frame", StrayForm::Frame }, { "bad-check", StrayForm::BadCheck },
        { "preambles", StrayForm::Preambles }, { "random", StrayForm::Random } };
    for (const auto& [name, form] : kForms)
        if (value == name) {
            out = form;
            return true;
        }
    return false;
}

// Splits the value at its colons, reads three fixed fields by position and the others by their
// prefix. Everything is collected in a local fault and copied out at the end, so a refused value
// leaves the caller's settings as they were.
bool ParseStray(std::string_view value, StrayReplyFault& out, int& afterMs)
{
    std::vector<std::string_view> parts;
    // Runs until no colon is left and so yields at least one part. A trailing colon yields an
    // empty part, which matches no option below and makes the value invalid.
    for (size_t from = 0;;) {
        const size_t colon = value.find(':', from);
        parts.push_back(value.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
        if (colon == std::string_view::npos)
            break;
        from = colon + 1;
    }
    StrayReplyFault f;
    int after = 0;
    if (parts.size() < 3 || !ParseInt(parts[0], 0, 63, f.to) || !ParseInt(parts[1], 0, 63, f.from) || f.to == f.from)
        return false;
    const std::string_view period = parts[2];
    const size_t dash = period.find('-');
    // Without a dash the count is npos and substr returns the whole period.
    if (!ParseInt(period.substr(0, dash), 0, 600000, f.periodMs))
        return false;
    f.periodMaxMs = f.periodMs;
    // The lower end serves as the smallest allowed upper end: "250-400" gives 250 and 400, while
    // "400-250" is refused. Without a dash both ends are equal.
    if (dash != std::string_view::npos && (!ParseInt(period.substr(dash + 1), f.periodMs, 600000, f.periodMaxMs)))
        return false;
    for (size_t i = 3; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        // The assignments in this chain are intended: each sets its flag and yields true. The
        // lengths given to substr must match their prefixes, "after=" being 6 characters and
        // "behind=" 7. An unknown part ends in false, and when an option is repeated the last one
        // wins.
        const bool ok = p == "beside" ? (f.beside = true)
            : p == "burst"             ? (f.burst = true)
            : p.substr(0, 4) == "len="  ? ParseInt(p.substr(4), 1, 1024, f.length)
            : p.substr(0, 4) == "cmd="  ? ParseInt(p.substr(4), 0, 255, f.command)
            : p.substr(0, 4) == "for="  ? ParseSeconds(p.substr(4), f.forMs) && f.forMs > 0
            : p.substr(0, 6) == "after=" ? ParseSeconds(p.substr(6), after)
            : p.substr(0, 5) == "form="  ? ParseStrayForm(p.substr(5), f.form)
            : p.substr(0, 7) == "behind=" ? ParseInt(p.substr(7), 0, 600000, f.behindMs)
                                        : false;
        if (!ok)
            return false;
    }
    // A range that starts at 0, such as "0-500", is refused even when behind is given.
    if (f.periodMs == 0 && (f.behindMs < 0 || dash != std::string_view::npos))
        return false;
    out = f;
    afterMs = after;
    return true;
}

// Bytes as hexadecimal pairs, optionally apart by '.', ',' or '-'; "ffx11"
// stands for eleven 0xFF.
bool ParseHexBytes(std::string_view text, Bytes& out)
{
    // Returns -1 for a character that is no hexadecimal digit, which the test below relies on
    // before it joins two nibbles.
    const auto nibble = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    Bytes bytes;
    for (size_t i = 0; i < text.size();) {
        // Separators are skipped only between pairs: "ff.11" and "ff11" give the same bytes, but
        // "f.f" fails because the two digits of a pair must stand together.
        if (text[i] == '.' || text[i] == ',' || text[i] == '-') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || nibble(text[i]) < 0 || nibble(text[i + 1]) < 0)
            return false;
        const auto b = static_cast<uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1]));
        i += 2;
        int times = 1;
        if (i < text.size() && text[i] == 'x') {
            size_t end = i + 1;
            // Takes every digit after the x as part of the count. "ffx1102" therefore asks for
            // 1102 bytes and is refused, while "ffx11.02" gives eleven 0xFF and then 0x02.
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            if (!ParseInt(text.substr(i + 1, end - i - 1), 1, 1024, times))
                return false;
            i = end;
        }
        bytes.insert(bytes.end(), size_t(times), b);
    }
    // The limit applies to the bytes after repetition, not to the text. Text made of separators
    // alone ends up empty and is refused too.
    if (bytes.empty() || bytes.size() > 1024)
        return false;
    out = std::move(bytes);
    return true;
}

// Splits NAME=VALUE at the first equals sign and tries the names one after the other. Most faults
// go straight into o.faults; those for single devices and for presence are queued in lists,
// because the devices do not exist until ApplyOptions runs.
bool ParseFault(std::string_view spec, CliOptions& o)
{
    const auto eq = spec.find('=');
    const std::string_view name = spec.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? spec.substr(eq + 1) : std::string_view{};
    auto count = [&](int& field) { // no value: every time
        if (!hasValue) {
            // A missing value and an empty one differ: "silent" stores -1, "silent=3" stores 3,
            // and "silent=" is refused because the empty text is no number.
            field = -1;
            return true;
        }
        return ParseInt(value, 1, 1000000, field);
    };
    FaultSettings& f = o.faults;
    if (name == "delay")
        return hasValue && ParseInt(value, 0, 60000, f.answerDelayMs);
    if (name == "stall")
        return hasValue && ParseInt(value, 1, 60000, f.stallMs);
    if (name == "late") {
        const auto colon = value.find(':');
        // The colon has to be tested first. Without that, npos + 1 would wrap to 0 and "late=50"
        // would be read as both 50 percent and 50 ms.
        return hasValue && colon != std::string_view::npos && ParseInt(value.substr(0, colon), 0, 100, f.latePercent)
            && ParseInt(value.substr(colon + 1), 1, 60000, f.lateMs);
    }
    if (name == "pace")
        return !hasValue && (f.pace = true);
    if (name == "echo")
        return !hasValue && (f.echoRequest = true);
    if (name == "silent")
        return count(f.silentCount);
    if (name == "bad-check")
        return count(f.badCheckCount);
    if (name == "damage-byte")
        return count(f.damageByteCount);
    if (name == "other-master")
        return count(f.otherMasterCount);
    if (name == "preambles")
        return count(f.preamblesOnlyCount);
    if (name == "damage" || name == "drop")
        return hasValue && ParseInt(value, 0, 100, name == "damage" ? f.damagePercent : f.dropPercent);
    if (name == "drop-cmd" || name == "bad-check-cmd") {
        // CMD or CMD:BYTE, the byte being the request's first data byte.
        CommandFault c;
        c.drop = name == "drop-cmd";
        // "48:3" gives command 48 and first data byte 3. With "48" alone the byte keeps the
        // default of its struct.
        const auto colon = value.find(':');
        if (!hasValue || !ParseInt(value.substr(0, colon), 0, 255, c.command)
            || (colon != std::string_view::npos && !ParseInt(value.substr(colon + 1), 0, 255, c.firstDataByte)))
            return false;
        // These faults add up, so the option can be given for several commands.
        f.commandFaults.push_back(c);
        return true;
    }
    if (name == "hold") {
        // CMD or CMD:BYTE: the next such reply is held back past the next request.
        HeldReplyFault h;
        const auto colon = value.find(':');
        if (!hasValue || !ParseInt(value.substr(0, colon), 0, 255, h.command)
            || (colon != std::string_view::npos && !ParseInt(value.substr(colon + 1), 0, 255, h.firstDataByte)))
            return false;
        h.count = 1;
        // There is one slot for a held reply: a second hold option replaces the first.
        f.heldReply = h;
        return true;
    }
    if (name == "stray")
        return hasValue && ParseStray(value, f.stray, o.strayAfterMs);
    if (name == "prefix")
        return hasValue && ParseHexBytes(value, f.replyPrefix);
    if (name == "noise") {
        // Set before the value is read, so that plain "noise" means 6 bytes and "noise=20"
        // overrides it.
        f.noiseBytes = 6;
        return !hasValue || ParseInt(value, 1, 200, f.noiseBytes);
    }
    if (name == "every" || name == "busy") {
        CliOptions::DeviceFault d;
        std::string_view rest;
        int n = 0;
        // "busy=5:3" concerns the device at address 5 alone; "busy=3" leaves the address at -1,
        // which ApplyOptions takes as every device.
        if (!hasValue || !SplitAddress(value, d.address, rest) || !ParseInt(rest, 1, 1000000, n))
            return false;
        (name == "every" ? d.answerEvery : d.busyReplies) = n;
        o.deviceFaults.push_back(d);
        return true;
    }
    if (name == "appear" || name == "disappear") {
        int address = -1;
        std::string_view rest;
        CliOptions::PresenceChange p;
        // Here the address is required: "appear=20" parses without a colon but leaves -1 and is
        // refused.
        if (!hasValue || !SplitAddress(value, address, rest) || address < 0 || !ParseSeconds(rest, p.afterMs))
            return false;
        p.address = static_cast<uint8_t>(address);
        p.present = name == "appear";
        o.presence.push_back(p);
        return true;
    }
    return false;
}

} // namespace

// Stops at the first bad argument and puts the reason into error. Options read before that point
// are already stored, so the options are of use only when the result is true.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value so that the loop does not read it as an option. The value is
        // taken as it stands: in "--link --trace" the link path becomes "--trace".
        auto next = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string value;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument further on still fails.
            options.help = true;
        } else if (a == "--pace") {
            options.faults.pace = true;
        } else if (a == "--trace") {
            options.trace = true;
        } else if (a == "--link") {
            if (!next(options.link))
                return false;
        } else if (a == "--modem") {
            if (!next(options.modem))
                return false;
            if (options.modem != "tqm719") {
                error = "unknown modem: " + options.modem + " (only tqm719)";
                return false;
            }
        } else if (a == "--twin-link") {
            if (!next(options.twinLink))
                return false;
        } else if (a == "--modem-firmware") {
            if (!next(value))
                return false;
            // As the modem dialog shows it: one digit each for major and minor.
            if (value.size() != 3 || value[1] != '.' || !std::isdigit(static_cast<unsigned char>(value[0]))
                || !std::isdigit(static_cast<unsigned char>(value[2]))) {
                error = "bad modem firmware: " + value + " (MAJOR.MINOR, such as 7.0)";
                return false;
            }
            // Packs both digits into one number: "7.2" becomes 72. The length check above keeps
            // out versions such as "10.0".
            options.modemFirmware = (value[0] - '0') * 10 + (value[2] - '0');
        } else if (a == "--fault") {
            if (!next(value))
                return false;
            if (!ParseFault(value, options)) {
                error = "bad fault: " + value + " (see --help)";
                return false;
            }
        } else if (a == "--device") {
            if (!next(value))
                return false;
            DeviceConfig c;
            if (!ParseDevice(value, c)) {
                error = "bad device: " + value + " (KIND@ADDRESS, see --help)";
                return false;
            }
            // Faults and presence changes find their device by polling address, so each address
            // may occur only once.
            for (const auto& d : options.devices) {
                if (d.pollingAddress == c.pollingAddress) {
                    error = "two devices at polling address " + std::to_string(c.pollingAddress);
                    return false;
                }
            }
            options.devices.push_back(c);
        } else {
            error = "unknown argument: " + a + " (see --help)";
            return false;
        }
    }
    // The checks that join several options wait until the loop is done, which lets the arguments
    // come in any order. This one holds even with --help; the two after it do not.
    if (options.modem.empty() && (!options.twinLink.empty() || options.modemFirmware >= 0)) {
        error = "--twin-link and --modem-firmware need --modem tqm719";
        return false;
    }
    if (!options.help && options.devices.empty()) {
        error = "no device given (--device KIND@ADDRESS)";
        return false;
    }
    for (const auto& p : options.presence) {
        bool known = false;
        for (const auto& d : options.devices)
            known = known || d.pollingAddress == p.address;
        if (!known && !options.help) {
            error = "no device at polling address " + std::to_string(p.address);
            return false;
        }
    }
    return true;
}

namespace {

// "KIND is one of" and every row's name, wrapped under the option's text.
std::string DeviceKindLines(std::span<const SimModel> models)
{
    // 25 spaces match the column in which the option texts of HelpText begin.
    const std::string indent(25, ' ');
    std::string text = "  --device KIND@ADDRESS  a field device at polling address 0-63; KIND is one of\n";
    std::string line = indent;
    for (size_t i = 0; i < models.size(); ++i) {
        const std::string word = std::string(models[i].name) + (i + 1 < models.size() ? "," : "");
        // Wraps at 79 columns, counting the space before the word: a line of 70 takes a word of 8
        // but not one of 9. A line that holds only the indent is never wrapped, so an overlong
        // name gets its own line instead of leaving a blank one.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 79) {
            text += line + '\n';
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + word;
    }
    // The last line is still pending when the loop ends and is added here.
    return text + line + '\n';
}

} // namespace

// Joins two fixed blocks around the list of kinds, which comes from the model table and so follows
// it. The fault list is written by hand: a change to a name, range or default in ParseFault has to
// be made here as well.
std::string HelpText(std::span<const SimModel> models)
{
    return R"(Usage: tarvo2-sim [--link PATH] [--modem tqm719 [--twin-link PATH] [--modem-firmware M.N]] [--pace] [--trace] [--fault NAME[=VALUE]]... --device KIND@ADDRESS...

Opens a pseudo-terminal, prints its path alone on the first line and answers
on it as a HART multidrop line until SIGINT or SIGTERM.

Options:
)" + DeviceKindLines(models) + R"(  --link PATH            also make PATH a symbolic link to the pty (removed on exit)
  --modem tqm719         the devices sit behind a TQM719 modem; its classic
                         Bluetooth twin port is a second pty, printed on the
                         second line
  --twin-link PATH       also make PATH a symbolic link to the twin pty
  --modem-firmware M.N   the modem's firmware (default 7.2); 7.0 and below:
                         a classic Bluetooth module, which the twin port serves
  --pace                 send replies at the speed of a 1200-baud 8O1 line
  --trace                write every request and reply to stderr as they pass
  --fault NAME[=VALUE]   a line or device fault (repeatable), below
  --help                 this text

Faults (N: how many times; without it, every time):
  delay=MS               wait MS milliseconds before each reply
  stall=MS               each reply stops MS milliseconds before its last byte
  late=PERCENT:MS        each chunk of a reply (a byte on a paced line) is handed
                         over MS milliseconds late with this chance, as by a slow adapter
  pace                   the same as --pace
  silent[=N]             no reply to the next N requests
  bad-check[=N]          a wrong check byte in the next N replies
  damage-byte[=N]        one byte inside the frame changed in the next N replies
  other-master[=N]       the next N replies carry the other master's address bit
                         (as answers to a hand-held on the loop), check byte right
  preambles[=N]          the next N replies are only their preambles, no frame behind
  noise[=COUNT]          COUNT random bytes (never 0xFF) before every reply (default 6)
  prefix=HEX             these bytes before every reply, as hexadecimal pairs
                         (apart by '.', ',' or '-' if wished; "ffx11" is eleven 0xFF)
  damage=PERCENT         each reply is damaged with this chance (check byte or a byte inside)
  drop=PERCENT           each answer is left out with this chance
  drop-cmd=CMD[:BYTE]    every reply to command CMD (whose first data byte is BYTE) left out
  bad-check-cmd=CMD[:BYTE] every reply to command CMD (whose first data byte is BYTE) with a wrong check byte
  hold=CMD[:BYTE]        the next reply to command CMD (whose first data byte is BYTE) is
                         held back and sent just before the reply to the next other request
  stray=TO:FROM:MS[-MS2][:len=BYTES][:cmd=CMD][:for=SECONDS][:after=SECONDS][:beside][:burst][:form=FORM][:behind=MS]
                         a request to the device at TO gets, in place of its
                         reply, the reply of the device at FROM to command CMD
                         (default 1), and again every MS milliseconds (a random
                         time from MS to MS2) until the next request comes or for
                         SECONDS; after: only from SECONDS after the start on;
                         len pads each with preambles to BYTES, beside lets TO
                         answer as well (behind the first), burst hands each
                         over at once on a paced line; form= sends in each
                         one's place the same length of: bad-check (that
                         reply, check byte wrong), preambles (0xFF only) or
                         random (random bytes); a period within its line time
                         makes a stream without gaps; behind: one more goes MS
                         milliseconds after TO's own reply has ended, for
                         each reply (with a period of 0 only that one)
  echo                   every received byte is sent straight back
  every=[ADDR:]N         the device (default every device) answers only every Nth request
  busy=[ADDR:]N          the next N requests get response code 32 (device busy)
  appear=ADDR:SECONDS    the device at ADDR is absent and appears after SECONDS
  disappear=ADDR:SECONDS the device at ADDR disappears after SECONDS
)";
}

// Renders one frame as a line of text, checking the length before each read so that damaged or cut
// frames can be shown too. What can't be decoded is printed as plain hex.
std::string DescribeFrame(const Bytes& frame, bool reply)
{
    auto hex = [](uint8_t b) {
        static const char digits[] = "0123456789ABCDEF";
        return std::string {digits[b >> 4], digits[b & 15]};
    };
    auto bytes = [&](size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; ++i)
            out += (out.empty() ? "" : " ") + hex(frame[i]);
        return out;
    };
    std::string out = reply ? "<- " : "-> ";
    size_t i = 0;
    // Preambles are 0xFF and vary in number, so the frame starts at the first other byte.
    while (i < frame.size() && frame[i] == 0xFF)
        ++i;
    if (i >= frame.size())
        return out + "(" + std::to_string(frame.size()) + " preamble bytes only)";
    const uint8_t delimiter = frame[i];
    // The top bit of the delimiter selects the long address: 0x82 has five address bytes and a
    // header of 8, 0x02 has one and a header of 4.
    const size_t addressSize = (delimiter & 0x80) ? 5 : 1;
    const size_t header = 1 + addressSize + 2; // delimiter, address, command, byte count
    // Without the address bit the delimiter is 2 for a request, 6 for a reply and 1 for a burst
    // message.
    if ((delimiter & 0x7F) != 0x02 && (delimiter & 0x7F) != 0x06 && (delimiter & 0x7F) != 0x01)
        return out + "no frame: " + bytes(0, frame.size());
    // Guards the reads of address, command and byte count that follow.
    if (frame.size() < i + header)
        return out + "cut short: " + bytes(i, frame.size());
    const uint8_t address0 = frame[i + 1];
    const uint8_t command = frame[i + 1 + addressSize];
    const size_t count = frame[i + addressSize + 2];
    const size_t dataAt = i + header;
    out += (addressSize == 5 ? "long " : "short ");
    out += (address0 & 0x80) ? "primary " : "secondary ";
    out += "address " + bytes(i + 1, i + 1 + addressSize) + " cmd " + std::to_string(command);
    // The extra 1 is the check byte behind the data. The count comes from the frame itself and may
    // claim more than arrived.
    if (frame.size() < dataAt + count + 1)
        return out + " cut short: " + bytes(dataAt, frame.size());
    uint8_t check = 0;
    // The XOR takes in the check byte, so an intact frame comes to 0: 02 80 00 00 82 does, since
    // the first four give 82. Bytes after the check byte are not looked at.
    for (size_t k = i; k <= dataAt + count; ++k)
        check ^= frame[k];
    // A reply starts its data with the response code and the device status. With fewer than two
    // data bytes these are missing, and the plain form below is used.
    if (reply && count >= 2)
        out += " rc " + std::to_string(frame[dataAt]) + " status " + hex(frame[dataAt + 1]) + " data ["
            + bytes(dataAt + 2, dataAt + count) + "]";
    else
        out += " data [" + bytes(dataAt, dataAt + count) + "]";
    return out + (check == 0 ? " check ok" : " CHECK WRONG");
}

// Devices go in first because the loops further down look them up in hart.
void ApplyOptions(const CliOptions& options, HartMultidrop& hart, SimLine& line)
{
    for (const auto& d : options.devices)
        hart.AddDevice(d);
    FaultSettings faults = options.faults;
    if (options.strayAfterMs > 0) {
        // A delayed stray reply is left out of the starting faults and put in by the timer. The
        // lambda holds its own copy of the stray settings but only a reference to line.
        faults.stray = {};
        line.ScheduleAfter(std::chrono::milliseconds(options.strayAfterMs), [&line, stray = options.faults.stray] {
            // Reads the faults as they are when the timer fires and changes the stray part alone,
            // so that other settings changed since the start are kept.
            FaultSettings now = line.Faults();
            now.stray = stray;
            line.SetFaults(now);
        });
    }
    line.SetFaults(faults);
    for (const auto& f : options.deviceFaults) {
        for (const auto& d : hart.Devices()) {
            // Address -1 matches every device; with any other value only the device at that
            // address passes.
            if (f.address >= 0 && d->PollingAddress() != f.address)
                continue;
            // One entry carries either this value or the busy count, and the other is left alone
            // unless it is above 0.
            if (f.answerEvery > 0)
                d->SetAnswerEvery(f.answerEvery);
            if (f.busyReplies > 0)
                d->SetBusyReplies(f.busyReplies);
        }
    }
    for (const auto& p : options.presence) {
        auto device = hart.Device(p.address);
        // With --help the parser lets an address through that has no device, so the lookup can
        // come back empty.
        if (!device)
            continue;
        // A device that is to appear later must be absent from the start; one that is to disappear
        // stays as it is until its timer fires.
        if (p.present)
            device->SetPresent(false);
        line.ScheduleAfter(std::chrono::milliseconds(p.afterMs),
                           [device, present = p.present] { device->SetPresent(present); });
    }
}

} // namespace sim
