# Prints what openpyxl reads from a workbook, one line per cell: reference, Python type, value, number
# format; then the sheet title, the merged ranges and the style count. A backslash, a line feed, a carriage return
# and a tab in a value print as \\, \n, \r and \t, so that every cell keeps to its line.
import sys
import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        value = str(c.value).replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t")
        print("%s\t%s\t%s\t%s\t%s" % (c.coordinate, type(c.value).__name__, value, c.number_format,
                                      "bold" if c.font.b else ""))
print("title\t" + ws.title)
print("merged\t" + ",".join(str(r) for r in ws.merged_cells.ranges))
