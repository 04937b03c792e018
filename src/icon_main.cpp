// Writes the program's icon for the desktop's icon theme: kalmiro_icon OUT.svg
// (the build runs it, so the installed icon is the window's own).

#include <fstream>
#include <iostream>

#include "platform/icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kalmiro_icon OUT.svg\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    out << kalmiro::StoneIconSvg();
    return out ? 0 : 1;
}
