#include "ledger/ledger.h"

namespace ledger {

QString LedgerSchema() {
    return QStringLiteral(
        R"(-- The Tolbek ledger: run once as the database's owner. Then, for each station's login role:
--   GRANT tolbek_station TO station_login;
CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE TABLE IF NOT EXISTS tolbek_ledger (
    position bigint PRIMARY KEY,           -- arrival order, set by the link trigger
    station text NOT NULL,
    local_number bigint NOT NULL,
    kind text NOT NULL CHECK (kind IN ('draw', 'result', 'decision')),
    entry text NOT NULL,                   -- what the station's own hash covers
    local_hash text NOT NULL,
    received_at timestamptz NOT NULL,
    previous_hash text NOT NULL,
    hash text NOT NULL,
    UNIQUE (station, local_number)
);

-- Each entry is linked here, one at a time across all stations, whatever a station sent for
-- position, previous_hash or hash.
CREATE OR REPLACE FUNCTION tolbek_ledger_link() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    newest record;
BEGIN
    PERFORM pg_advisory_xact_lock(2859001);
    IF encode(digest(convert_to(NEW.entry, 'UTF8'), 'sha256'), 'hex') <> NEW.local_hash THEN
        RAISE EXCEPTION 'entry % of station % does not match its hash', NEW.local_number, NEW.station;
    END IF;
    SELECT position, hash INTO newest FROM tolbek_ledger ORDER BY position DESC LIMIT 1;
    NEW.position := coalesce(newest.position, 0) + 1;
    NEW.previous_hash := coalesce(newest.hash, repeat('0', 64));
    NEW.received_at := clock_timestamp();
    NEW.hash := encode(digest(convert_to(NEW.previous_hash || E'\n' || NEW.position || E'\n' ||
                                         NEW.station || E'\n' || NEW.local_number || E'\n' ||
                                         NEW.kind || E'\n' || NEW.local_hash, 'UTF8'),
                              'sha256'), 'hex');
    RETURN NEW;
END $$;

CREATE OR REPLACE FUNCTION tolbek_ledger_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'the Tolbek ledger is never changed, only added to';
END $$;

DROP TRIGGER IF EXISTS tolbek_ledger_link ON tolbek_ledger;
CREATE TRIGGER tolbek_ledger_link BEFORE INSERT ON tolbek_ledger
    FOR EACH ROW EXECUTE FUNCTION tolbek_ledger_link();
DROP TRIGGER IF EXISTS tolbek_ledger_unchanged ON tolbek_ledger;
CREATE TRIGGER tolbek_ledger_unchanged BEFORE UPDATE OR DELETE ON tolbek_ledger
    FOR EACH ROW EXECUTE FUNCTION tolbek_ledger_refuse();
DROP TRIGGER IF EXISTS tolbek_ledger_kept ON tolbek_ledger;
CREATE TRIGGER tolbek_ledger_kept BEFORE TRUNCATE ON tolbek_ledger
    FOR EACH STATEMENT EXECUTE FUNCTION tolbek_ledger_refuse();

DO $$ BEGIN
    CREATE ROLE tolbek_station NOLOGIN;
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;
REVOKE ALL ON tolbek_ledger FROM PUBLIC;
REVOKE ALL ON tolbek_ledger FROM tolbek_station;
GRANT SELECT, INSERT ON tolbek_ledger TO tolbek_station;
)");
}

}  // namespace ledger
