#!/usr/bin/env bash
# A private print server (CUPS) with one PDF printer: its own configuration, spool and socket in DIR, no TCP
# listener, so the machine's own printers and print server stay as they are and several can run at once.
# Usage: printserver.sh start|stop|env DIR
#   start  writes the configuration, starts cupsd, adds the queue KEZ_PDF (default printer) and prints the
#          variables that tell the tests where it is: KEZ_TEST_CUPS_SERVER=DIR/cups.sock (a program is pointed at
#          it with CUPS_SERVER=$KEZ_TEST_CUPS_SERVER) and KEZ_PRINT_OUT=DIR/out.
#   stop   ends that cupsd (by the pid it recorded).
#   env    prints the variables only.
# The queue's driver is a PDF printer's: CUPS's filters (pdftopdf) lay out the job (paper, copies, page range)
# and the queue's backend writes what reaches the "printer" into DIR/out/job-<job id>.pdf, with the job's
# title, copies and options beside it in job-<job id>.txt.
set -euo pipefail

cmd=$1; dir=$2
die() { echo "printserver.sh: $*" >&2; exit 1; }

print_env() {
  echo "KEZ_TEST_CUPS_SERVER=$dir/cups.sock"
  echo "KEZ_PRINT_OUT=$dir/out"
}

case "$cmd" in
  start)
    command -v cupsd >/dev/null || die "cupsd not found (scripts/install-deps.sh installs cups-daemon)"
    [ -x /usr/lib/cups/filter/pdftopdf ] || die "pdftopdf not found (scripts/install-deps.sh installs cups-filters)"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    # Run as root, cupsd runs filters as the user lp: the folders they read are open to the group lp.
    if [ "$(id -u)" -eq 0 ]; then group=lp; else group=$(id -gn); fi
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/bin/backend" "$dir/out"
    chgrp -R "$group" "$dir" && chmod 750 "$dir" "$dir/etc" "$dir/bin" "$dir/bin/backend"
    chmod 770 "$dir/out"
    # Filters and helpers are the system's; the backend is the queue's own.
    for d in filter daemon cgi-bin monitor notifier driver; do
      [ -e "/usr/lib/cups/$d" ] && ln -sfn "/usr/lib/cups/$d" "$dir/bin/$d"
    done
    cat > "$dir/bin/backend/kezfile" <<'BACKEND'
#!/bin/sh
# kezfile:/folder - writes each job into /folder/job-<id>.pdf, its title, copies and options into job-<id>.txt.
# Arguments: job-id user title copies options [file]
if [ $# -eq 0 ]; then echo 'file kezfile "Unknown" "PDF file"'; exit 0; fi
out=${DEVICE_URI#kezfile:}
[ -d "$out" ] || { echo "ERROR: no folder $out" >&2; exit 1; }
tmp="$out/.job-$1.part"
if [ -n "$6" ]; then cat "$6" > "$tmp"; else cat > "$tmp"; fi || exit 1
[ -s "$tmp" ] || { echo "ERROR: empty job" >&2; rm -f "$tmp"; exit 1; }
printf 'title=%s\ncopies=%s\noptions=%s\nuser=%s\n' "$3" "$4" "$5" "$2" > "$out/job-$1.txt"
chmod 644 "$tmp" "$out/job-$1.txt"
mv "$tmp" "$out/job-$1.pdf"
exit 0
BACKEND
    chmod 700 "$dir/bin/backend/kezfile"
    # A PDF printer: pdftopdf lays the pages out and makes the copies itself (cupsManualCopies), the result goes
    # to the backend as it is.
    cat > "$dir/etc/kez-pdf.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KEZPDF.PPD"
*Manufacturer: "KEZ"
*Product: "(KEZ PDF)"
*ModelName: "KEZ PDF printer"
*ShortNickName: "KEZ PDF printer"
*NickName: "KEZ PDF printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize A5/A5: ""
*PageSize A3/A3: ""
*PageSize Letter/Letter: ""
*PageSize Legal/Legal: ""
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*PageRegion A5/A5: ""
*PageRegion A3/A3: ""
*PageRegion Letter/Letter: ""
*PageRegion Legal/Legal: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea A5/A5: "0 0 420 595"
*ImageableArea A3/A3: "0 0 842 1191"
*ImageableArea Letter/Letter: "0 0 612 792"
*ImageableArea Legal/Legal: "0 0 612 1008"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A5/A5: "420 595"
*PaperDimension A3/A3: "842 1191"
*PaperDimension Letter/Letter: "612 792"
*PaperDimension Legal/Legal: "612 1008"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
PPD
    cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/bin
DataDir /usr/share/cups
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
LogFileGroup $group
Group $group
SystemGroup $(id -gn)
FileDevice No
CONF
    # Only the socket; every local user of it may administer (the tests stop, reject and remove the queue).
    cat > "$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel warn
MaxLogSize 0
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    touch "$dir/etc/printers.conf" "$dir/etc/classes.conf"
    : > "$dir/etc/client.conf"
    cupsd -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" -f </dev/null >>"$dir/log/cupsd.out" 2>&1 &
    echo $! > "$dir/cupsd.pid"
    export CUPS_SERVER=$dir/cups.sock
    for _ in $(seq 1 100); do
      [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1 && break
      kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || { cat "$dir/log/error_log" >&2 2>/dev/null; die "cupsd did not start"; }
      sleep 0.1
    done
    lpstat -r >/dev/null 2>&1 || { cat "$dir/log/error_log" >&2 2>/dev/null; die "cupsd does not answer"; }
    # (lpadmin warns that PPD files are deprecated: said once for every queue, left out.)
    lpadmin -p KEZ_PDF -E -v "kezfile:$dir/out" -P "$dir/etc/kez-pdf.ppd" -D "PDF printer of the tests" \
      -o printer-error-policy=abort-job 2> >(grep -v "deprecated" >&2)
    lpadmin -d KEZ_PDF
    print_env
    ;;
  stop)
    if [ -f "$dir/cupsd.pid" ]; then
      pid=$(cat "$dir/cupsd.pid")
      if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
      fi
      rm -f "$dir/cupsd.pid"
    fi
    ;;
  env)
    print_env
    ;;
  *)
    die "usage: printserver.sh start|stop|env DIR"
    ;;
esac
