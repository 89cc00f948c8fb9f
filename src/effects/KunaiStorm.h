#pragma once
// KunaiStorm: the waiting kunai storm above the character. Each activation releases its next
// volley (a child holding storm kunais, switched off in the template).
#include "core/KXBehaviour.h"

namespace Oxvale {

class KunaiStorm : public KXBehaviour {
  SC_OBJECT(KunaiStorm)
 public:
  void Start() override;
  void Activation();

  int index() const { return _index; }

 private:
  void SetDamages();
  int _index = 0;
};

}  // namespace Oxvale
