#include "layers/include_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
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
    // Matched against the stem, so the extension plays no part: smart_window.cpp and
    // smart_window.h both count, smart_read.cpp does not. The underscore is required, so a plain
    // window.cpp does not count either.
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
    // rfind with position 0 tests for a prefix. "platform/host/host_machine.h" gives
    // "platform/host", while "platform/pc.h" falls through and gives "platform".
    if (relative.rfind("platform/host/", 0) == 0) return "platform/host";
    // Without a slash find() returns npos and the whole name comes back, so a file lying directly
    // in src/ is treated as a folder of its own name, which the table lacks.
    return relative.substr(0, relative.find('/'));
}

bool machineChoice(const std::string& relative) {
    return relative == "app/machine_choice.cpp";
}

}  // namespace

namespace {

// One #include "..." as written in a file under the source root.
struct IncludeLine {
    std::string file;  // relative to the source root
    int line = 0;
    std::string included;
};

// The program's .h and .cpp files, relative to the source root, in name order.
std::vector<std::string> sourceFiles(const fs::path& sourceRoot) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        files.push_back(fs::relative(entry.path(), sourceRoot).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every #include "..." of those files, file by file and line by line.
std::vector<IncludeLine> includeLines(const fs::path& sourceRoot) {
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<IncludeLine> lines;
    for (const std::string& relative : sourceFiles(sourceRoot)) {
        std::ifstream in(sourceRoot / relative);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            std::smatch match;
            if (std::regex_search(text, match, includeLine))
                lines.push_back({relative, number, match[1]});
        }
    }
    return lines;
}

}  // namespace

std::vector<IncludeViolation> findIncludeViolations(const fs::path& sourceRoot) {
    std::vector<IncludeViolation> found;
    for (const IncludeLine& include : includeLines(sourceRoot)) {
        const std::string& relative = include.file;
        const std::string& included = include.included;
        if (included.find('/') == std::string::npos) continue;  // same-folder private header
        const std::string folder = folderOf(relative);
        const auto allowed = allowedFolders().find(folder);
        const std::string target = folderOf(included);
        auto violation = [&](const std::string& rule) {
            found.push_back({relative, include.line, included, rule});
        };
        if (allowed == allowedFolders().end()) {
            violation("src/" + folder + " is a folder the layer table does not know");
            continue;
        }
        if (!allowed->second.count(target)) {
            violation("src/" + folder + " may not include src/" + target + " (it is not below it)");
            continue;
        }
        if ((target == "sim" || target == "platform/host") && folder == "app" &&
            !machineChoice(relative)) {
            violation("only app/machine_choice.cpp names the machines (sim, platform/host)");
            continue;
        }
        if (windowlessParts().count(folder) && !namedForAWindow(fs::path(relative)) &&
            (target == "tv" || target == "gfx") && !screenFree(included)) {
            violation("command code in src/" + folder +
                      " has no windows: only files named …_window, …_dialog, …_view, "
                      "…_viewer, …_box or …_screen use tv/ or gfx/ views");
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
    for (const std::string& relative : sourceFiles(sourceRoot)) {
        const bool portsAllowed = mayUsePorts(relative);
        std::ifstream in(sourceRoot / relative);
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

namespace {

// The unit of a file: its path without the extension, so that x.h and x.cpp are one.
std::string unitOf(const std::string& relative) {
    const auto dot = relative.rfind('.');
    return dot == std::string::npos ? relative : relative.substr(0, dot);
}

// The file an include names: "folder/x.h" from the source root (or, failing that, from the
// including file's folder), "x.h" from the including file's folder. Empty for a header that is
// not under the root (a system or library header written with quotes).
std::string includedFile(const std::set<std::string>& files, const IncludeLine& include) {
    const fs::path folder = fs::path(include.file).parent_path();
    std::vector<std::string> candidates;
    if (include.included.find('/') != std::string::npos) candidates.push_back(include.included);
    candidates.push_back((folder / include.included).lexically_normal().generic_string());
    for (const std::string& candidate : candidates)
        if (files.count(candidate)) return candidate;
    return {};
}

// The includes from one unit to another, by unit.
using IncludeGraph = std::map<std::string, std::map<std::string, std::vector<IncludeViolation>>>;

IncludeGraph includeGraph(const fs::path& sourceRoot) {
    const std::vector<std::string> list = sourceFiles(sourceRoot);
    const std::set<std::string> files(list.begin(), list.end());
    IncludeGraph graph;
    for (const std::string& file : list) graph[unitOf(file)];
    for (const IncludeLine& include : includeLines(sourceRoot)) {
        const std::string target = includedFile(files, include);
        if (target.empty()) continue;
        const std::string from = unitOf(include.file), to = unitOf(target);
        if (from == to) continue;  // a file's own header
        graph[from][to].push_back(
            {include.file, include.line, include.included, "takes part in an include circle"});
    }
    return graph;
}

// The strongly connected sets of the graph with more than one unit (Tarjan's algorithm): every
// unit of such a set reaches every other through includes, and so back to itself.
std::vector<std::set<std::string>> circularSets(const IncludeGraph& graph) {
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> sets;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        index[unit] = low[unit] = next++;
        stack.push_back(unit);
        onStack.insert(unit);
        for (const auto& [to, includes] : graph.at(unit)) {
            if (!index.count(to)) {
                visit(to);
                low[unit] = std::min(low[unit], low[to]);
            } else if (onStack.count(to)) {
                low[unit] = std::min(low[unit], index[to]);
            }
        }
        if (low[unit] != index[unit]) return;
        std::set<std::string> members;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            members.insert(member);
        } while (member != unit);
        if (members.size() > 1) sets.push_back(std::move(members));
    };
    for (const auto& [unit, includes] : graph)
        if (!index.count(unit)) visit(unit);
    std::sort(sets.begin(), sets.end());
    return sets;
}

bool tolerated(const std::set<std::string>& units,
               const std::vector<std::set<std::string>>& allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const std::set<std::string>& a) {
        return std::includes(a.begin(), a.end(), units.begin(), units.end());
    });
}

}  // namespace

const std::vector<std::set<std::string>>& toleratedIncludeCircles() {
    // None: keep it so. A circle that must stay for a while goes here with the reason.
    static const std::vector<std::set<std::string>> list{};
    return list;
}

std::vector<IncludeCircle> findIncludeCircles(const fs::path& sourceRoot,
                                              const std::vector<std::set<std::string>>& allowed) {
    const IncludeGraph graph = includeGraph(sourceRoot);
    std::vector<IncludeCircle> circles;
    for (const std::set<std::string>& units : circularSets(graph)) {
        if (tolerated(units, allowed)) continue;
        IncludeCircle circle;
        circle.units.assign(units.begin(), units.end());
        for (const std::string& from : units)
            for (const auto& [to, includes] : graph.at(from))
                if (units.count(to))
                    circle.includes.insert(circle.includes.end(), includes.begin(), includes.end());
        circles.push_back(std::move(circle));
    }
    return circles;
}

std::string describeIncludeCircles() {
    return "No include circles: no two units of src/ (a unit is x.h with x.cpp) include each\n"
           "other, directly or through others. Break one by moving what both need into the lower\n"
           "file or a header of its own, by a callback or an interface where the lower one calls\n"
           "up, or by a forward declaration where only a pointer or a reference is named.\n";
}
