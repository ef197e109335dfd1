#!/usr/bin/env python3
"""The merge of peer_csv_merge.cpp written with python's csv module, a
further peer of the merge benchmark: the same arguments, the same bytes.

    peer_csv_merge.py DATA JOBSTART LABEL LABELEND JOBEND
"""
import csv
import os
import re
import sys

CONTROL = re.compile("[\x00-\x1f\x7f]")


def main():
    data, job_start, label, label_end, job_end = sys.argv[1:6]
    # The arguments' bytes, as code page 437 text (each byte one character).
    job_start, label, label_end, job_end = (
        os.fsencode(a).decode("cp437") for a in (job_start, label, label_end, job_end))
    parts = re.split(r"\{([^{}]*)\}", label)
    literals, names = parts[0::2], parts[1::2]
    out = sys.stdout.buffer
    out.write(job_start.encode("cp437"))
    with open(data, newline="", encoding="utf-8-sig") as f:
        records = csv.reader(f, strict=True)
        header = [h.lower() for h in next(records)]
        columns = [header.index(n.lower()) for n in names]
        batch = []
        for record in records:
            text = [literals[0]]
            for c, lit in zip(columns, literals[1:]):
                field = record[c]
                if CONTROL.search(field):
                    sys.exit("peer_csv_merge.py: a control character in a field")
                text += (field, lit)
            text.append(label_end)
            batch.append("".join(text))
            if len(batch) == 1000:
                out.write("".join(batch).encode("cp437"))
                batch = []
        out.write("".join(batch).encode("cp437"))
    out.write(job_end.encode("cp437"))


if __name__ == "__main__":
    main()
