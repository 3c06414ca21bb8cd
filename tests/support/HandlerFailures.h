#pragma once
// What the person is shown when one of the dialog's handlers fails: the assertion each raises,
// as the platform's dispatch words it.
#include <string>

namespace testsupport {

inline const std::string kImportFailed = "ImportSHP (arcview, line 339)";
inline const std::string kProbeFailed = "ParseSHPFile (arcview, line 413)";
inline const std::string kListingFailed = "SelectColComboChange (arcview, line 466)";

}  // namespace testsupport
