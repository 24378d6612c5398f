#include "hook/hook_os.h"

namespace pexaro::hook {

MemoryOps NativeMemoryOps() {
    return {.allocate = os::Allocate,
            .release = os::Release,
            .read = os::Read,
            .makeWritable = os::MakeWritable,
            .restoreProtection = os::RestoreProtection,
            .write = os::Write,
            .flush = os::Flush,
            .suspendOthers = os::SuspendOthers,
            .resumeOthers = os::ResumeOthers};
}

}  // namespace pexaro::hook
