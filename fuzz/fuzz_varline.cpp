// The variable line of the variable editor and the command line: any line reads without a fault, and a variable read
// from a line survives being written to a line and read again.
#include "FuzzCheck.h"

#include "db/DBTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TVarInfo v = LineToVarInfo(FuzzText(data, size));
    FUZZ_CHECK(LineToVarInfo(VarInfoToLine(v)) == v);
    return 0;
}
