// Feeds every file of the given folders (or files) to the fuzz entry point once,
// so the seed corpora run as ordinary tests in every build. A folder that is
// missing or holds no file fails the run: a misnamed corpus would otherwise
// pass while replaying nothing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void runOne(const std::filesystem::path& p, int& count)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++count;
}

// Replays what path names; false with a message when it names nothing to replay.
static bool replayPath(const std::filesystem::path& p, int& count)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) {
        runOne(p, count);
        return true;
    }
    if (!std::filesystem::is_directory(p, ec)) {
        std::fprintf(stderr, "corpus %s does not exist\n", p.string().c_str());
        return false;
    }
    const int before = count;
    for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file())
            runOne(e.path(), count);
    if (count == before) {
        std::fprintf(stderr, "corpus %s holds no input\n", p.string().c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder or file>...\n", argv[0]);
        return 2;
    }
    int count = 0;
    // The empty input is always worth a run.
    LLVMFuzzerTestOneInput(nullptr, 0);
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        ok = replayPath(argv[i], count) && ok;
    std::printf("replayed %d inputs\n", count);
    return ok ? 0 : 1;
}
