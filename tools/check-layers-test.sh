#!/usr/bin/env bash
# The layer check passes a small tree whose includes point down, and stops on each kind of upward
# include planted in a copy of it, naming the file.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A tree that keeps the order: every layer reaching down, the own folder left out once.
plant_clean() {
  local s="$1"
  mkdir -p "$s"/Core/{Platform,Rx,Io,Services,Network,ViewModels} "$s"/Ui/{Framework,Extensions,Bases,Managers,Views/Home}
  echo '#include <string>' > "$s/Core/Platform/AppError.h"
  echo '#include "Platform/AppError.h"' > "$s/Core/Rx/Observable.h"
  printf '#include "Rx/Observable.h"\n#include "Platform/AppError.h"\n' > "$s/Core/Io/HttpClient.h"
  printf '#include "Io/HttpClient.h"\n#include "Rx/Observable.h"\n' > "$s/Core/Platform/RemoteConfigService.h"
  echo '#include "RemoteConfigService.h"' > "$s/Core/Platform/RemoteConfigService.cpp"
  echo '#include "Platform/RemoteConfigService.h"' > "$s/Core/Services/Store.h"
  echo '#include "Services/Store.h"' > "$s/Core/Network/ChatTransport.h"
  echo '#include "Network/ChatTransport.h"' > "$s/Core/ViewModels/SearchViewModel.h"
  printf '#include <QWidget>\n#include "Rx/Observable.h"\n' > "$s/Ui/Framework/ViewController.h"
  echo '#include "Framework/ViewController.h"' > "$s/Ui/Extensions/Palette.h"
  printf '#include "Extensions/Palette.h"\n#include "Services/Store.h"\n' > "$s/Ui/Bases/BaseViewController.h"
  echo '#include "Bases/BaseViewController.h"' > "$s/Ui/Managers/StoreNotice.h"
  printf '#include "../../Managers/StoreNotice.h"\n#include "ViewModels/SearchViewModel.h"\n#include "moc_HomeViewController.cpp"\n' \
    > "$s/Ui/Views/Home/HomeViewController.cpp"
}

check() {  # check <tree> → the check's output; its status
  cmake -DSOURCES="$1" -P "$here/check-layers.cmake" 2>&1
}

failures=0
plant_clean "$work/clean"
if ! out="$(check "$work/clean")"; then
  echo "FAIL: the clean tree was refused: $out"
  failures=$((failures + 1))
fi

# name | file to plant (under the tree) | its include | what the refusal names
cases=(
  "network includes a view model|Core/Network/ApiManager.h|ViewModels/SearchViewModel.h|Core/Network/ApiManager.h"
  "rx includes a stand-in|Core/Rx/Clock.h|Platform/RemoteConfigService.h|Core/Rx/Clock.h"
  "io includes a service|Core/Io/Bundle.cpp|Services/Store.h|Core/Io/Bundle.cpp"
  "the core includes the UI|Core/Services/Brightness.cpp|Framework/ViewController.h|Core/Services/Brightness.cpp"
  "framework includes an extension|Ui/Framework/PresentationContainer.cpp|Extensions/Palette.h|Ui/Framework/PresentationContainer.cpp"
  "framework includes a core service|Ui/Framework/AppWindow.cpp|Services/Store.h|Ui/Framework/AppWindow.cpp"
  "a base includes a manager|Ui/Bases/ModalBase.cpp|Managers/StoreNotice.h|Ui/Bases/ModalBase.cpp"
  "a manager includes a screen by a relative path|Ui/Managers/Mini.cpp|../Views/Home/HomeViewController.cpp|Ui/Managers/Mini.cpp"
  "a folder in no layer|Ui/Widgets/Card.h|Framework/ViewController.h|Ui/Widgets/Card.h lies in no layer"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file include named <<< "$c"
  tree="$work/${name// /-}"
  plant_clean "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  echo "#include \"$include\"" >> "$tree/$file"
  if out="$(check "$tree")"; then
    echo "FAIL: $name: passed"
    failures=$((failures + 1))
  elif [[ "$out" != *"$named"* ]]; then
    echo "FAIL: $name: refused without naming $named: $out"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "layer check: the clean tree passes, ${#cases[@]} planted upward includes are stopped"
exit "$failures"
