// An external buffer handler for the editor tests: swaps the two bytes of every 16-bit word of
// the file it is given, in place, and says on its standard output how many words it swapped.
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: swap_pairs FILE\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "r+b");
    if (file == nullptr) return 1;
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    std::rewind(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::printf("swapped %zu words of %s\n", bytes.size() / 2, argv[1]);
    return 0;
}
