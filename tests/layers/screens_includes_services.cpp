// Compiled with the screens' include root: what they may use compiles.
#include "services/phone_services.h"
#include "staging/sound.h"
#include "story/model/all_novel.h"

int main() { return 0; }
