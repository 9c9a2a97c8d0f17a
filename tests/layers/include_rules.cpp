#include "layers/include_rules.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Which folders each folder may include, itself included. Top to bottom: the shell, the
// program's parts, the shared services, the frameworks, the platform.
const std::map<std::string, std::set<std::string>>& allowedFolders() {
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::set<std::string> frameworks{"platform", "text", "tv", "gfx", "xms"};
        std::set<std::string> services = frameworks;
        services.insert("services");
        std::set<std::string> pci = services;
        pci.insert("pci");
        std::set<std::string> driveLayer = pci;
        driveLayer.insert("ata");
        std::map<std::string, std::set<std::string>> t;
        t["platform"] = {"platform"};
        t["platform/host"] = {"platform", "platform/host"};
        t["sim"] = {"platform", "sim"};
        t["text"] = {"text"};
        t["tv"] = {"platform", "text", "tv"};
        t["gfx"] = {"platform", "text", "gfx"};
        t["xms"] = {"platform", "xms"};
        t["services"] = services;
        t["pci"] = pci;
        t["ata"] = driveLayer;
        std::set<std::string> calculator = services;
        calculator.insert("calculator");
        t["calculator"] = calculator;
        for (const char* part : {"surface", "smart", "drivecfg", "terminal"}) {
            std::set<std::string> own = driveLayer;
            own.insert(part);
            t[part] = own;
        }
        std::set<std::string> editors = driveLayer;
        editors.insert({"calculator", "editors"});
        t["editors"] = editors;
        std::set<std::string> regs = editors;
        regs.insert("regs");
        t["regs"] = regs;
        std::set<std::string> app = regs;
        app.insert({"surface", "smart", "drivecfg", "terminal", "app", "sim", "platform/host"});
        t["app"] = app;
        return t;
    }();
    return table;
}

// The folders whose command code must run without a screen: only files named for a window
// (…_window, …_dialog, …_view, …_viewer, …_box, …_screen) may use the frameworks' views.
const std::set<std::string>& windowlessParts() {
    static const std::set<std::string> parts{"pci",   "ata",      "calculator", "surface",
                                             "smart", "drivecfg", "terminal"};
    return parts;
}

bool namedForAWindow(const fs::path& file) {
    static const std::regex suffix("_(window|dialog|view|viewer|box|screen)$");
    return std::regex_search(file.stem().string(), suffix);
}

// Framework headers that command code may use: plain types, no views (the text conversion is a
// library of its own, below the frameworks).
bool screenFree(const std::string& included) {
    return included == "tv/tvtypes.h";
}

// The folder a path under src/ belongs to: its first component, platform/host kept apart.
std::string folderOf(const std::string& relative) {
    if (relative.rfind("platform/host/", 0) == 0) return "platform/host";
    return relative.substr(0, relative.find('/'));
}

bool machineChoice(const std::string& relative) {
    return relative == "app/machine_choice.cpp";
}

}  // namespace

std::vector<IncludeViolation> findIncludeViolations(const fs::path& sourceRoot) {
    std::vector<IncludeViolation> found;
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string relative = fs::relative(entry.path(), sourceRoot).generic_string();
        const std::string folder = folderOf(relative);
        const auto allowed = allowedFolders().find(folder);
        std::ifstream in(entry.path());
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            std::smatch match;
            if (!std::regex_search(text, match, includeLine)) continue;
            const std::string included = match[1];
            if (included.find('/') == std::string::npos) continue;  // same-folder private header
            const std::string target = folderOf(included);
            auto violation = [&](const std::string& rule) {
                found.push_back({relative, number, included, rule});
            };
            if (allowed == allowedFolders().end()) {
                violation("src/" + folder + " is a folder the layer table does not know");
                continue;
            }
            if (!allowed->second.count(target)) {
                violation("src/" + folder + " may not include src/" + target +
                          " (it is not below it)");
                continue;
            }
            if ((target == "sim" || target == "platform/host") && folder == "app" &&
                !machineChoice(relative)) {
                violation("only app/machine_choice.cpp names the machines (sim, platform/host)");
                continue;
            }
            if (windowlessParts().count(folder) && !namedForAWindow(entry.path()) &&
                (target == "tv" || target == "gfx") && !screenFree(included)) {
                violation("command code in src/" + folder +
                          " has no windows: only files named …_window, …_dialog, …_view, "
                          "…_viewer, …_box or …_screen use tv/ or gfx/ views");
            }
        }
    }
    return found;
}

std::string describeIncludeRules() {
    return "Include rules (top to bottom; a folder includes only itself and folders below it):\n"
           "  app -> the parts -> services -> tv, gfx, xms -> platform; tv and gfx -> text;\n"
           "  sim and platform/host -> platform\n"
           "  the parts: regs -> editors -> ata, calculator; surface, smart, drivecfg, terminal "
           "->\n"
           "  ata -> pci; calculator and pci -> services\n"
           "  only app/machine_choice.cpp includes sim/ or platform/host/\n"
           "  in pci, ata, calculator, surface, smart, drivecfg and terminal, files not named\n"
           "  …_window, …_dialog, …_view, …_viewer, …_box or …_screen include no tv/ or gfx/\n"
           "  header except tv/tvtypes.h\n";
}

namespace {

// Where the port functions may be called: the drive layer, the platform that defines them, the
// terminal's UART and the PCI configuration mechanism (CF8h/CFCh), whose registers are their own
// and no drive's.
bool mayUsePorts(const std::string& relative) {
    const std::string folder = folderOf(relative);
    return folder == "ata" || folder == "platform" || folder == "platform/host" ||
           relative.rfind("terminal/uart.", 0) == 0 || relative.rfind("pci/pci_config.", 0) == 0;
}

std::string withoutLineComment(const std::string& text) {
    const auto comment = text.find("//");
    return comment == std::string::npos ? text : text.substr(0, comment);
}

}  // namespace

std::vector<IncludeViolation> findDriveAccessViolations(const fs::path& sourceRoot) {
    static const std::regex portCall(
        R"re(\b(inportb|outportb|inportd|outportd|inport|outport|insw|outsw|insd|outsd)\s*\()re");
    static const std::regex externChannel(R"re(\bextern\s+Channel\b)re");
    static const std::regex globalChannelField(
        R"re((^|[^\w.>:])(::)?channel\s*\.\s*(base|control|deviceBit|firstRegPort|statusPort|derivePorts|port|deviceSelect)\b)re");
    std::vector<IncludeViolation> found;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string relative = fs::relative(entry.path(), sourceRoot).generic_string();
        const bool portsAllowed = mayUsePorts(relative);
        std::ifstream in(entry.path());
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            const std::string code = withoutLineComment(text);
            std::smatch match;
            if (!portsAllowed && std::regex_search(code, match, portCall)) {
                found.push_back({relative, number, match.str(0),
                                 "only src/ata (and the UART in src/terminal) reads or writes "
                                 "a port: the drive is reached through its handle"});
            }
            const char* noGlobal = "no global channel: the channel is the drive handle's ports()";
            if (std::regex_search(code, match, externChannel)) {
                found.push_back({relative, number, match.str(0), noGlobal});
            } else if (std::regex_search(code, match, globalChannelField)) {
                found.push_back({relative, number, "channel." + match.str(3), noGlobal});
            }
        }
    }
    return found;
}

std::string describeDriveAccessRules() {
    return "Drive access rules:\n"
           "  outside src/ata, src/platform, src/terminal/uart.* and src/pci/pci_config.* no call\n"
           "  of inportb, outportb, inport, outport, inportd, outportd, insw, outsw, insd or\n"
           "  outsd (PIT, PCI and the like go through platform/ or pci/pci_config.h functions)\n"
           "  no global channel anywhere: commands take a DriveHandle, the program's current one\n"
           "  is currentDrive(), its channel currentDrive().ports()\n";
}
