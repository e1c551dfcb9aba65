#include "Variables.h"

int main() {
    tolvane::ProgramVariables();
    return 0;
}
