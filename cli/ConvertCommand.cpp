#include "CliRunner.h"

namespace cli {

int RunConvert(const QStringList&, CliStreams& io)
{
    io.err << "quorlin-cli: not available yet\n";
    io.err.flush();
    return kExitFailure;
}

}  // namespace cli
