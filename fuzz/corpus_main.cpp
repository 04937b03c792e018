// Without libFuzzer, a fuzz target is a program that takes each file named on its command line
// once: the test suite runs it over the seed corpus and every input that once failed.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    const std::string program = std::string(argv[0]).substr(std::string(argv[0]).find_last_of('/') + 1);
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", program.c_str(), argv[i]);
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %d inputs taken\n", program.c_str(), argc - 1);
    return 0;
}
