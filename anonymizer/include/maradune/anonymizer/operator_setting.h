#ifndef MARADUNE_ANONYMIZER_OPERATOR_SETTING_H_
#define MARADUNE_ANONYMIZER_OPERATOR_SETTING_H_

#include <string>
#include <unordered_map>

#include "maradune/anonymizer/param_map.h"

namespace maradune::anonymizer {

// The operator chosen for one entity type, by its registered name, with its
// parameters.
struct OperatorSetting {
  std::string operator_name;
  ParamMap params;
};

// Settings by entity type; the exact key "DEFAULT" serves every entity type
// without an entry of its own.
using OperatorSettingMap = std::unordered_map<std::string, OperatorSetting>;

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_OPERATOR_SETTING_H_
