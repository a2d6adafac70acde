#include "app/Program.h"

int main(int argc, char *argv[])
{
    return runTamblin(argc, argv);
}
