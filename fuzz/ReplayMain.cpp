// Feeds every file of the given folders (or files) to the fuzz entry point once,
// so the seed corpora run as ordinary tests in every build. A folder that is
// missing or holds no file fails the run with an exit code of its own: a
// misnamed corpus would otherwise pass while replaying nothing, and the tests
// of those refusals must not pass on a crash.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Exit codes (fuzz/CMakeLists.txt pins them).
enum TReplayExit : int { kReplayOk = 0, kReplayUsage = 2, kReplayNoCorpus = 3, kReplayEmptyCorpus = 4 };

static void runOne(const std::filesystem::path& p, int& count)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++count;
}

// Replays what path names; the exit code of its refusal, with a message, when
// it names nothing to replay.
static int replayPath(const std::filesystem::path& p, int& count)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) {
        runOne(p, count);
        return kReplayOk;
    }
    if (!std::filesystem::is_directory(p, ec)) {
        std::fprintf(stderr, "corpus %s does not exist\n", p.string().c_str());
        return kReplayNoCorpus;
    }
    const int before = count;
    for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file())
            runOne(e.path(), count);
    if (count == before) {
        std::fprintf(stderr, "corpus %s holds no input\n", p.string().c_str());
        return kReplayEmptyCorpus;
    }
    return kReplayOk;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder or file>...\n", argv[0]);
        return kReplayUsage;
    }
    // The C library's locale from the environment, as the program's start sets
    // it: the readers must not depend on it (the sanitizer run uses a comma locale).
    std::setlocale(LC_ALL, "");
    int count = 0;
    // The empty input is always worth a run.
    LLVMFuzzerTestOneInput(nullptr, 0);
    // The first refusal gives the exit code; every path is still replayed.
    int exit = kReplayOk;
    for (int i = 1; i < argc; ++i)
        if (const int code = replayPath(argv[i], count); code != kReplayOk && exit == kReplayOk)
            exit = code;
    std::printf("replayed %d inputs\n", count);
    return exit;
}
