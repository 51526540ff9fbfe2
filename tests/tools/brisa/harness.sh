# Shared by the brisa test scripts: source it with the script's arguments
# (path/to/brisa [path/to/test-data]). Gives $brisa, $data, a scratch folder
# $work removed on exit, a failure count, fail, and the expect_status checks.
brisa=$1
data=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect_status_in NAME STATUS INPUT-FILE ARGS...: runs brisa ARGS with INPUT-FILE
# on stdin, stdout to $work/out and stderr to $work/err, and checks its status.
expect_status_in() {
  local name=$1 status=$2 input=$3
  shift 3
  "$brisa" "$@" <"$input" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got == "$status" ]] || fail "$name: status $got (want $status); stderr: $(head -c 300 "$work/err")"
}

# expect_status NAME STATUS ARGS...: the same with nothing on stdin.
expect_status() {
  local name=$1 status=$2
  shift 2
  expect_status_in "$name" "$status" /dev/null "$@"
}
