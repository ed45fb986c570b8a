#!/usr/bin/env bash
# Every path that README.md and docs/*.md name exists: files and folders of the
# tree as written, and build/release/... as the build under test has them
# (benchmarks only where the build has any). Arguments: the source and build
# directories.
set -uo pipefail
root=${1:?usage: readme_paths.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: readme_paths.sh SOURCE_DIR BUILD_DIR}
missing=0
checked=0
for doc in "$root/README.md" "$root"/docs/*.md; do
  [[ -f "$doc" ]] || continue
  # Paths start at a top folder of the tree; names in capitals are placeholders.
  while IFS= read -r path; do
    path=${path%%[.,:;)]}
    [[ "$path" =~ [A-Z]{3,}|\*|\{|\<|\.\.\. ]] && continue
    if [[ "$path" == build/release || "$path" == build/release/* ]]; then
      rest=${path#build/release}
      rest=${rest#/}
      [[ ("$rest" == bench || "$rest" == bench/*) && ! -d "$build/bench" ]] && continue
      [[ -e "$build/$rest" ]] && { checked=$((checked + 1)); continue; }
    elif [[ "$path" =~ ^build/(web|sanitize|tsan|fuzz|random_runs)(/|$) ]]; then
      continue  # made by their own scripts
    elif [[ "$path" == build/* ]]; then
      : # no folder of ours
    else
      [[ -e "$root/$path" ]] && { checked=$((checked + 1)); continue; }
    fi
    echo "${doc#"$root"/}: $path does not exist"
    missing=1
  done < <(grep -oE '(^|[^A-Za-z0-9_./-])(build|scripts|tools|docs|bench|tests|web|platform|promptio|partibox|spinlat|ensembox)/[A-Za-z0-9_./-]*[A-Za-z0-9_]' "$doc" |
           sed -E 's/^[^A-Za-z0-9_.]//' | sort -u)
done
((missing == 0)) && echo "all $checked paths the docs name exist"
exit $missing
