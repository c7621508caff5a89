// The version of the client's JSON records (a provisioning report's lines, a single command's
// --json object), each described field by field in docs/velmora-boardctl-report.schema.json,
// which is installed beside the program. It changes when a field changes its meaning or type.
#pragma once

namespace BoardCtl {

inline constexpr int ReportSchema = 2;

} // namespace BoardCtl
