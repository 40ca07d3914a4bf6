# Sourced by the sanitizer scripts: how the sanitizers report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Mesa unloads its driver when a GL context goes, and LeakSanitizer then reports the
# driver's own leftovers against an unknown module; kept loaded, the leak check still
# covers everything of ours.
for dri in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so; do
  [ -f "$dri" ] && export LD_PRELOAD="$dri"
done
