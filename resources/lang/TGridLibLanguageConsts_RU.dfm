object GridLibLanguageConsts: TGridLibLanguageConsts
  GridSelectionInfo_Sum = 'Сумма'
  GridSelectionInfo_Cnt = 'Количество'
  GridSelectionInfo_Evg = 'Среднее'
  GridSelectionInfo_Min = 'Минимум'
  GridSelectionInfo_Max = 'Максимум'
  CellCountEh = 'Число ячеек'
  ElapsedTimeEh = 'Прошло времени'
  PressESCToCancelEh = 'Нажмите Esc, чтобы прервать'
  PlannerEndTimeBeforeStartTimeEh = 'Время окончания раньше времени начала'
  TodayEh = 'Сегодня'
end
