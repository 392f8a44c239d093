# Two Syncthing instances on this machine that share one folder each, as two
# machines would: own home folders, fixed ports on 127.0.0.1, no discovery,
# no relays, no NAT traversal, each knowing the other's device ID. Sourced by
# the tests that carry a shared folder through a real sync engine.
#
#   start_syncthing_pair TMP FOLDER_A FOLDER_B   starts both (ports 2240x/2241x)
#   wait_in_sync                                 both scanned, nothing needed
#   stop_syncthing_pair
#
# The REST API (with the key written into each config) is asked with curl.

syncthing_key=taktomat-test-key

write_syncthing_config()
{
    # home own_id other_id listen_port other_port gui_port folder
    local home=$1 own=$2 other=$3 port=$4 other_port=$5 gui=$6 folder=$7
    cat >"$home/config.xml" <<XML
<configuration version="36">
    <folder id="taktomat" label="taktomat" path="$folder" type="sendreceive" rescanIntervalS="2" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <device id="$own"></device>
        <device id="$other"></device>
        <markerName>.stfolder</markerName>
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id="$own" name="self" compression="metadata" introducer="false">
        <address>dynamic</address>
    </device>
    <device id="$other" name="other" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:$other_port</address>
    </device>
    <gui enabled="true" tls="false">
        <address>127.0.0.1:$gui</address>
        <apikey>$syncthing_key</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:$port</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <startBrowser>false</startBrowser>
        <urAccepted>-1</urAccepted>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <setLowPriority>false</setLowPriority>
    </options>
</configuration>
XML
}

syncthing_api()
{
    # gui_port path [curl options]
    local gui=$1 path=$2
    shift 2
    curl -fsS -H "X-API-Key: $syncthing_key" "$@" "http://127.0.0.1:$gui$path"
}

start_syncthing_pair()
{
    local tmp=$1
    syncthing_folder_a=$2
    syncthing_folder_b=$3
    mkdir -p "$tmp/st-a" "$tmp/st-b" "$syncthing_folder_a" "$syncthing_folder_b"
    syncthing generate --home="$tmp/st-a" >/dev/null 2>&1
    syncthing generate --home="$tmp/st-b" >/dev/null 2>&1
    local id_a id_b
    id_a=$(syncthing --home="$tmp/st-a" --device-id)
    id_b=$(syncthing --home="$tmp/st-b" --device-id)
    syncthing_id_a=$id_a
    syncthing_id_b=$id_b
    write_syncthing_config "$tmp/st-a" "$id_a" "$id_b" 22401 22402 22411 "$syncthing_folder_a"
    write_syncthing_config "$tmp/st-b" "$id_b" "$id_a" 22402 22401 22412 "$syncthing_folder_b"
    STNODEFAULTFOLDER=1 STNOUPGRADE=1 syncthing serve --home="$tmp/st-a" --no-browser \
        --no-restart >"$tmp/st-a.log" 2>&1 &
    syncthing_pid_a=$!
    STNODEFAULTFOLDER=1 STNOUPGRADE=1 syncthing serve --home="$tmp/st-b" --no-browser \
        --no-restart >"$tmp/st-b.log" 2>&1 &
    syncthing_pid_b=$!
    local i
    for i in $(seq 1 300); do
        if syncthing_api 22411 /rest/system/connections 2>/dev/null | grep -q '"connected": *true' &&
            syncthing_api 22412 /rest/system/connections 2>/dev/null | grep -q '"connected": *true'; then
            return 0
        fi
        sleep 0.2
    done
    echo "FAIL: the two Syncthing instances did not connect" >&2
    tail -20 "$tmp/st-a.log" "$tmp/st-b.log" >&2
    return 1
}

# Both instances scanned their folder and need nothing from the other: the
# folders hold the same files.
wait_in_sync()
{
    local i gui other
    for i in $(seq 1 600); do
        syncthing_api 22411 "/rest/db/scan?folder=taktomat" -X POST >/dev/null 2>&1 || true
        syncthing_api 22412 "/rest/db/scan?folder=taktomat" -X POST >/dev/null 2>&1 || true
        local done_count=0
        for gui in 22411 22412; do
            if [ $gui = 22411 ]; then other=$syncthing_id_b; else other=$syncthing_id_a; fi
            local status completion
            status=$(syncthing_api $gui "/rest/db/status?folder=taktomat" 2>/dev/null) || continue
            completion=$(syncthing_api $gui "/rest/db/completion?folder=taktomat&device=$other" 2>/dev/null) || continue
            if python3 -c '
import json, sys
s = json.loads(sys.argv[1]); c = json.loads(sys.argv[2])
ok = (s["state"] == "idle" and s["needFiles"] == 0 and s["needDeletes"] == 0
      and s["globalFiles"] == s["localFiles"] and c["completion"] == 100 and c["needItems"] == 0)
sys.exit(0 if ok else 1)' "$status" "$completion"; then
                done_count=$((done_count + 1))
            fi
        done
        if [ $done_count = 2 ] && diff -r --exclude=.stfolder --exclude='.syncthing.*' \
            "$syncthing_folder_a" "$syncthing_folder_b" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    echo "FAIL: the folders did not come into sync" >&2
    return 1
}

stop_syncthing_pair()
{
    kill "${syncthing_pid_a:-}" "${syncthing_pid_b:-}" 2>/dev/null || true
    wait "${syncthing_pid_a:-}" "${syncthing_pid_b:-}" 2>/dev/null || true
}
