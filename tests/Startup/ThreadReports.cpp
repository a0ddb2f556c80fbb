#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

// Linked into the test programs of the ThreadSanitizer tree. The test runner
// has the runtime write every report to a file of its own named after the
// process (log_path, "<path>.<pid>"), in every process of a test: the test
// program's and those of the programs it starts, the stand-in helper above
// all. A child's own failure status would go unheard: the helper link takes a
// helper that ends with it for one that crashed and starts it again. As the
// test program ends, each report found is shown, and the program fails with
// the runtime's own failure status. Plain C library calls: this runs after
// the program's static objects are gone.
namespace {

constexpr int kReportStatus = 66;

// The last log_path in the runtime's options; empty when there is none.
std::string reportPath()
{
    const char* options = std::getenv("TSAN_OPTIONS");
    if (!options)
        return {};
    const std::string all(options);
    const std::string key = "log_path=";
    std::string path;
    for (std::size_t at = all.find(key); at != std::string::npos; at = all.find(key, at + 1)) {
        if (at != 0 && all[at - 1] != ':' && all[at - 1] != ' ' && all[at - 1] != ',')
            continue;
        const std::size_t end = all.find_first_of(": ,", at);
        path = all.substr(
            at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    }
    return path;
}

void failOnReports()
{
    const std::string path = reportPath();
    if (path.empty() || path == "stderr" || path == "stdout")
        return;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    std::vector<std::string> reports;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                reports.emplace_back(entry->d_name);
        }
        ::closedir(listing);
    }
    if (reports.empty())
        return;
    for (const std::string& name : reports) {
        const std::string file = folder + "/" + name;
        std::fprintf(stderr, "ThreadSanitizer report of process %s:\n", name.substr(prefix.size()).c_str());
        if (std::FILE* report = std::fopen(file.c_str(), "r")) {
            char buffer[4096];
            std::size_t read = 0;
            while ((read = std::fread(buffer, 1, sizeof buffer, report)) > 0)
                std::fwrite(buffer, 1, read, stderr);
            std::fclose(report);
        }
        std::remove(file.c_str());
    }
    std::fflush(stderr);
    ::_exit(kReportStatus);
}

[[maybe_unused]] const int registered = std::atexit(failOnReports);

} // namespace
