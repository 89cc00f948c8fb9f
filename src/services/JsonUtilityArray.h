#pragma once
// JsonUtilityArray: bare JSON arrays of records, written and read through a one-field wrapper
// record `ObjectJson` ({"data": [...]}) as the engine's JSON utility needs an object at the top.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

template <class T>
struct ObjectJson {
  std::vector<T> data;
};

class JsonUtilityArray {
 public:
  // The array text: the wrapper's JSON without its first 8 characters ({"data":) and its last.
  template <class T>
  static std::string ToJson(const std::vector<T>& data) {
    ObjectJson<T> wrapper{data};
    std::string text = sc::JsonText(sc::Json{{"data", wrapper.data}});
    return text.substr(8, text.size() - 9);
  }
  // The records of an array text; empty (with a log line) when the text is no such array.
  template <class T>
  static std::vector<T> FromJson(const std::string& str) {
    ObjectJson<T> wrapper;
    try {
      sc::Json j = sc::Json::parse("{\"data\":" + str + "}");
      wrapper.data = j.at("data").get<std::vector<T>>();
    } catch (const std::exception& e) {
      sc::Log::Warning(sc::Str("[Brisklib] JsonUtilityArray : not an array of records: ", e.what()));
    }
    return wrapper.data;
  }
};

}  // namespace Oxvale::Brisklib
