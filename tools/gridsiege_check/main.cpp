// gridsiege_check [folder]: reports every value in the folder's l.txt, c.txt and m.txt that the
// game does not expect. Exit code 0 when there is none, 1 when there are some, 2 on bad usage.
#include <cstdio>

#include "check.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: gridsiege_check [folder with l.txt, c.txt and m.txt]\n");
        return 2;
    }
    std::vector<std::string> problems = gscheck::checkfolder(argc == 2 ? argv[1] : ".");
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    if (problems.empty()) std::printf("ok: l.txt, c.txt and m.txt hold nothing unexpected\n");
    return problems.empty() ? 0 : 1;
}
